/*
 * Keeps a lazily made on-screen debug text field and hands `log` three outputs: put a message on
 * top of the field, empty the field, and write bytes to the log file while one is open. The field
 * comes only from getMainTextInstance, which clear calls.
 */
#include "display/Debug.h"

#include "log.h"

namespace display {

engine::text::TextField& Debug::getMainTextInstance() {
    if (!debugText) {
        auto text = lang::make<engine::text::TextField>(400, 60, "", "mini", -1, 0xFF0000u, false);
        text->setX(55);
        text->setHAlign("left");
        text->setVAlign("top");
        text->setHeight(100);
        text->setTouchable(false);
        debugText = text;
    }
    return *debugText;
}

void Debug::clear() { getMainTextInstance().setText(""); }

void Debug::logMessage(const std::string& message) {
    // Until a clear has made the field, messages are dropped and no field is created.
    if (debugText) debugText->setText(message + "\n" + debugText->text());
}

void Debug::install() {
    game::setLogOutputs({
        [](const std::string& text) { logMessage(text); },
        [] { clear(); },
        [](const std::string& bytes) {
            if (debugFileStream && debugFileStream->isOpen()) debugFileStream->writeUTFBytes(bytes);
        },
    });
}

void Debug::resetForTests() {
    game::setLogOutputs({});
    debugText = nullptr;
    if (debugFileStream) debugFileStream->close();
    debugFileStream = nullptr;
}

}  // namespace display
