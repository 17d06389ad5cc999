#pragma once
// "sampleData": a sound without data of its own asks its listeners for the next samples. They
// write stereo float32 frames (left, right), little endian, into `data` (which starts empty and
// little endian, so writeFloat works as is): between 2048 and 8192 frames keep the sound going,
// fewer end it after they have played, more than 8192 are ignored. `position` is the index of the
// first frame asked for, counted from the start of the playback.

#include <string>

#include "host/events/Event.h"
#include "host/utils/ByteArray.h"
#include "lang/Object.h"

namespace host::events {

class SampleDataEvent : public Event {
public:
    static constexpr const char* SAMPLE_DATA = "sampleData";

    explicit SampleDataEvent(std::string type, bool bubbles = false, bool cancelable = false, double position = 0.0,
                             lang::Ref<utils::ByteArray> data = nullptr);

    double position() const noexcept { return position_; }
    void setPosition(double value) noexcept { position_ = value; }
    const lang::Ref<utils::ByteArray>& data() const noexcept { return data_; }
    void setData(lang::Ref<utils::ByteArray> value) noexcept { data_ = std::move(value); }

    lang::Ref<Event> clone() const override;
    std::string toString() const override;

private:
    double position_;
    lang::Ref<utils::ByteArray> data_;
};

}  // namespace host::events
