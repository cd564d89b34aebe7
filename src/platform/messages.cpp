#include "platform/messages.h"

#include <cstdio>

namespace {
StringLoaderFn g_loader = nullptr;
std::vector<unsigned> g_errorLog;
bool g_errorShown = false;
} // namespace

void SetStringLoader(StringLoaderFn loader) {
    g_loader = loader;
}

bool twHasString(unsigned id) {
    std::string s;
    return g_loader && g_loader(id, s);
}

std::string twLoadStringNum(unsigned id) {
    std::string s;
    if (g_loader && g_loader(id, s)) return s;
    return "Message " + std::to_string(id) + ".";
}

namespace {

std::string FormatOne(const std::string& conv_flags, char conv, const MsgArg& arg) {
    char buf[2048]; // widest: precision 999 of 1e308
    // The flags hold only flags, width and precision (validated by the caller), so the snprintf
    // format below is always well formed for the value passed.
    std::string fmt = "%" + conv_flags;
    switch (conv) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'c': {
        long long v = 0;
        if (auto p = std::get_if<long long>(&arg))
            v = *p;
        else if (auto q = std::get_if<unsigned long long>(&arg))
            v = static_cast<long long>(*q);
        else if (auto d = std::get_if<double>(&arg))
            v = static_cast<long long>(*d);
        else
            return std::get<std::string>(arg);
        if (conv == 'c') return std::string(1, static_cast<char>(v));
        if (conv == 'u' || conv == 'x' || conv == 'X') {
            fmt += "ll";
            fmt += conv;
            std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<unsigned long long>(v));
        } else {
            fmt += "lld";
            std::snprintf(buf, sizeof buf, fmt.c_str(), v);
        }
        return buf;
    }
    case 'f':
    case 'g':
    case 'e': {
        double v = 0;
        if (auto d = std::get_if<double>(&arg))
            v = *d;
        else if (auto p = std::get_if<long long>(&arg))
            v = static_cast<double>(*p);
        else if (auto q = std::get_if<unsigned long long>(&arg))
            v = static_cast<double>(*q);
        else
            return std::get<std::string>(arg);
        fmt += conv;
        std::snprintf(buf, sizeof buf, fmt.c_str(), v);
        return buf;
    }
    default: { // 's'
        std::string s;
        if (auto p = std::get_if<std::string>(&arg))
            s = *p;
        else if (auto i = std::get_if<long long>(&arg))
            s = std::to_string(*i);
        else if (auto u = std::get_if<unsigned long long>(&arg))
            s = std::to_string(*u);
        else
            s = std::to_string(std::get<double>(arg));
        // Width and precision of %s: apply by hand (no snprintf over arbitrary text length).
        std::size_t width = 0, prec = std::string::npos;
        bool left = false;
        std::size_t i = 0;
        while (i < conv_flags.size() &&
               std::string_view("-+ #0").find(conv_flags[i]) != std::string_view::npos) {
            if (conv_flags[i] == '-') left = true;
            ++i;
        }
        while (i < conv_flags.size() && conv_flags[i] >= '0' && conv_flags[i] <= '9')
            width = width * 10 + (conv_flags[i++] - '0');
        if (i < conv_flags.size() && conv_flags[i] == '.') {
            prec = 0;
            ++i;
            while (i < conv_flags.size() && conv_flags[i] >= '0' && conv_flags[i] <= '9')
                prec = prec * 10 + (conv_flags[i++] - '0');
        }
        if (prec < s.size()) s.resize(prec);
        if (s.size() < width) {
            if (left)
                s.append(width - s.size(), ' ');
            else
                s.insert(0, width - s.size(), ' ');
        }
        return s;
    }
    }
}

} // namespace

std::string FormatMsg(std::string_view format, const std::vector<MsgArg>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::string conv_flags;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            conv_flags += format[j++];
        std::size_t digits = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3) {
            conv_flags += format[j++];
            ++digits;
        }
        if (j < format.size() && format[j] == '.') {
            conv_flags += format[j++];
            digits = 0;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 3) {
                conv_flags += format[j++];
                ++digits;
            }
        }
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h')) ++j;
        if (j >= format.size() || std::string_view("sdiuxXcfge").find(format[j]) == std::string_view::npos) {
            // Not a conversion we know: keep the text as written.
            out.append(format.substr(i, j - i));
            i = j - 1;
            continue;
        }
        if (next < args.size()) out += FormatOne(conv_flags, format[j], args[next]);
        ++next;
        i = j;
    }
    return out;
}

int twMessageBox(HWND owner, const std::string& text, unsigned flags) {
    return Ui().MessageBox(owner, text, kProgramName, flags);
}

std::string FormatNumbered(unsigned id, const std::vector<MsgArg>& args) {
    std::string text;
    if (g_loader && g_loader(id, text)) return FormatMsg(text, args);
    // Without its text the message still carries its number and what it was told.
    text = "Message " + std::to_string(id);
    for (std::size_t i = 0; i < args.size(); ++i) text += (i ? ", " : " (") + FormatMsg("%s", {args[i]});
    return text + (args.empty() ? "." : ").");
}

int twMessageBoxNum(HWND owner, unsigned id, unsigned flags, const std::vector<MsgArg>& args) {
    return twMessageBox(owner, FormatNumbered(id, args), flags);
}

int twFileMessageBoxNum(HWND owner, unsigned id, const std::string& path, unsigned flags,
                        const std::vector<MsgArg>& args) {
    return twMessageBox(owner, FormatNumbered(id, args) + "\n\n" + path, flags);
}

void MB_Error(unsigned n) {
    g_errorLog.push_back(n);
    std::fprintf(stderr, "%s: internal check %u failed\n", kProgramName, n);
    if (g_errorShown) return;
    g_errorShown = true;
    for (int i = 0; i < 3; ++i) Ui().Beep(MB_ICONERROR);
    char text[64];
    std::snprintf(text, sizeof text, "Failed parameter Check #%u", n);
    twMessageBox(nullptr, text, MB_OK | MB_ICONERROR);
}

const std::vector<unsigned>& MB_ErrorLog() {
    return g_errorLog;
}

void MB_ErrorReset() {
    g_errorLog.clear();
    g_errorShown = false;
}
