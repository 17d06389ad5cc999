/*
 * Holds the names of the inventory item icons as string constants. Items has no usable
 * constructor, so the names are read only through the class, as in Items::klic.
 */
#pragma once
// Names of the inventory item icons.

namespace constatns {

class Items {
public:
    // Deleted, so no Items object can be made.
    Items() = delete;

    static constexpr const char* kudla = "IconKudla";
    static constexpr const char* fletna = "IconFletna";
    static constexpr const char* lepidlo = "IconLepidlo";
    static constexpr const char* trubka = "IconTrubka";
    static constexpr const char* jing = "IconJingJang";
    static constexpr const char* klic = "IconKlic";
    static constexpr const char* plodA = "IconPlodA";
    static constexpr const char* plodB = "IconPlodB";
    static constexpr const char* plodC = "IconPlodC";
    static constexpr const char* plodAB = "IconPlodAB";
    static constexpr const char* plodAC = "IconPlodAC";
    static constexpr const char* plodBC = "IconPlodBC";
    static constexpr const char* mandragora = "IconMandragora";
    static constexpr const char* salek = "IconSalek";
    static constexpr const char* sem = "IconSem";
};

}  // namespace constatns
