/*
 * Builds one probe line: the call name, then the arguments in parentheses, separated by a comma
 * and a blank.
 */
#include "core/ShellProbe.h"

namespace core {

std::string ShellProbe::format(const char* call, const std::vector<lang::Value>& args) {
    std::string line = call;
    line += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) line += ", ";
        const lang::Value& v = args[i];
        // Only strings get quotes, so the string "1" and the number 1 stay apart in the line.
        if (v.isString()) line += '"' + v.toString() + '"';
        else line += v.toString();
    }
    line += ')';
    return line;
}

}  // namespace core
