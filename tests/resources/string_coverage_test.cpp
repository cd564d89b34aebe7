// Every string number the code uses must have an English text whose printf conversions fit the
// arguments the code passes. The numbers come from src/platform/string_ids.h and from literal
// numbers still written into calls of the message functions anywhere in src/.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/string_ids.h"
#include "resources/archive.h"
#include "resources/library.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// --- Texts -----------------------------------------------------------------------------------

// Argument kinds of a text's conversions: 's' text, 'i' whole number, 'f' real number. Mirrors the
// message formatter: flags "-+ #0", up to three width digits, '.' and up to three precision
// digits, any number of 'l'/'h'. A '%' that starts no conversion the formatter knows is returned
// as an error, because the formatter would print it as it stands.
std::optional<std::string> ConversionKinds(const std::string& text, bool* hasDoublePercent = nullptr) {
    std::string kinds;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            if (hasDoublePercent) *hasDoublePercent = true;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < text.size() && std::string_view("-+ #0").find(text[j]) != std::string_view::npos) ++j;
        for (int d = 0; d < 3 && j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])); ++d)
            ++j;
        if (j < text.size() && text[j] == '.') {
            ++j;
            for (int d = 0; d < 3 && j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]));
                 ++d)
                ++j;
        }
        while (j < text.size() && (text[j] == 'l' || text[j] == 'h')) ++j;
        if (j >= text.size()) return std::nullopt;
        char c = text[j];
        if (c == 's')
            kinds += 's';
        else if (std::string_view("diuxXc").find(c) != std::string_view::npos)
            kinds += 'i';
        else if (std::string_view("fge").find(c) != std::string_view::npos)
            kinds += 'f';
        else
            return std::nullopt;
        i = j;
    }
    return kinds;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp, min;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1, cp = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2, cp = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3, cp = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + n >= s.size()) return false; // cut short
        for (std::size_t k = 1; k <= n; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// --- The header of string numbers --------------------------------------------------------------

struct StringId {
    std::string name;
    unsigned number = 0;
    std::optional<std::string> kinds; // from "[%s %u]"; none: the text takes no arguments
    bool base = false;                // a *_BASE: numbers formed at run time
};

// Parses "constexpr unsigned IDS_NAME = 123; // [%s %u] …". `errors` gets every line that names an
// IDS_ constant but does not have that form, so a constant cannot slip past the checks.
std::vector<StringId> ParseStringIds(const std::string& header, std::vector<std::string>& errors) {
    static const std::regex decl(
        R"(^\s*constexpr\s+unsigned\s+(IDS_\w+)\s*=\s*(\d{1,9})\s*;\s*(//\s*(.*))?$)");
    static const std::regex args(R"(^\[([^\]]*)\])");
    std::vector<StringId> ids;
    std::istringstream in(header);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, decl)) {
            StringId id{m[1], static_cast<unsigned>(std::stoul(m[2])), std::nullopt, false};
            id.base = id.name.size() > 5 && id.name.compare(id.name.size() - 5, 5, "_BASE") == 0;
            std::string comment = m[4];
            std::smatch a;
            if (std::regex_search(comment, a, args)) {
                std::string conversions = a[1];
                conversions.erase(std::remove(conversions.begin(), conversions.end(), ' '),
                                  conversions.end());
                auto kinds = ConversionKinds(conversions);
                if (!kinds || kinds->empty())
                    errors.push_back("bad argument list: " + line);
                else
                    id.kinds = *kinds;
            }
            ids.push_back(id);
        } else if (line.substr(0, line.find("//")).find("IDS_") != std::string::npos) {
            errors.push_back("not understood: " + line);
        }
    }
    return ids;
}

// --- The sources -------------------------------------------------------------------------------

// Comments, string and character literals blanked out (line breaks kept), so that only code is
// searched.
std::string CodeOnly(const std::string& src) {
    std::string out = src;
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < out.size(); ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::size_t i = 0;
    while (i < out.size()) {
        char c = out[i], n = i + 1 < out.size() ? out[i + 1] : '\0';
        // 1'000'000: a digit separator, not a character literal
        bool separator = c == '\'' && i > 0 && isHex(out[i - 1]) && isHex(n) &&
                         (i + 2 >= out.size() || out[i + 2] != '\'');
        if (c == '/' && n == '/') {
            std::size_t e = out.find('\n', i);
            if (e == std::string::npos) e = out.size();
            blank(i, e);
            i = e;
        } else if (c == '/' && n == '*') {
            std::size_t e = out.find("*/", i + 2);
            e = e == std::string::npos ? out.size() : e + 2;
            blank(i, e);
            i = e;
        } else if (c == 'R' && n == '"' && !(i > 0 && isWord(out[i - 1]))) {
            std::size_t open = out.find('(', i + 2);
            if (open == std::string::npos) break;
            std::string close = ")" + out.substr(i + 2, open - i - 2) + "\"";
            std::size_t e = out.find(close, open);
            e = e == std::string::npos ? out.size() : e + close.size();
            blank(i + 2, e - 1);
            i = e;
        } else if (c == '"' || (c == '\'' && !separator)) {
            std::size_t e = i + 1;
            while (e < out.size() && out[e] != c && out[e] != '\n') e += out[e] == '\\' ? 2 : 1;
            blank(i + 1, e);
            i = e + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// A call of a message function found in the code.
struct Call {
    std::string where; // file:line
    std::string function;
    std::vector<unsigned> literals;  // numbers written into the string-number argument
    std::vector<std::string> names;  // IDS_ names in it
    std::optional<std::size_t> args; // arguments passed for the text's conversions, when visible
};

struct MessageFunction {
    const char* name;
    std::size_t idArg;
    std::optional<std::size_t> formatArgs; // position of the argument list, if the function formats
};

constexpr MessageFunction kFunctions[] = {
    {"twMessageBoxNum", 1, 3},     {"twFileMessageBoxNum", 1, 4}, {"FormatNumbered", 0, 1},
    {"twLoadStringNum", 0, {}},    {"TW_LoadString", 0, {}},      {"twHasString", 0, {}},
    {"twFileErrorMessage", 2, {}},
};

// The top-level arguments of the call whose '(' is at `open`.
std::vector<std::string> SplitArgs(const std::string& code, std::size_t open) {
    std::vector<std::string> args;
    std::string cur;
    int depth = 0;
    for (std::size_t i = open + 1; i < code.size(); ++i) {
        char c = code[i];
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') {
            if (depth == 0) {
                if (!cur.empty() || !args.empty()) args.push_back(cur);
                return args;
            }
            --depth;
        }
        if (c == ',' && depth == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return {}; // unbalanced: not a call we can read
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// How many elements a braced list "{a, b(c, d)}" holds; nullopt when the text is no braced list.
std::optional<std::size_t> BracedCount(const std::string& arg) {
    std::string t = Trim(arg);
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return std::nullopt;
    std::string inner = Trim(t.substr(1, t.size() - 2));
    if (inner.empty()) return 0;
    return SplitArgs("(" + inner + ")", 0).size();
}

// Calls of the message functions in one source text, and IDS_ constants it defines.
void ScanSource(const std::string& file, const std::string& source, std::vector<Call>& calls,
                std::vector<std::string>& strayDefinitions) {
    std::string code = CodeOnly(source);
    auto lineOf = [&](std::size_t pos) {
        return file + ":" + std::to_string(1 + std::count(code.begin(), code.begin() + pos, '\n'));
    };
    static const std::regex number(R"(\b(\d{1,9})[uUlL]*\b)");
    static const std::regex name(R"(\bIDS_\w+)");
    for (const MessageFunction& f : kFunctions) {
        const std::regex callRe(std::string(R"(\b)") + f.name + R"(\s*\()");
        for (auto it = std::sregex_iterator(code.begin(), code.end(), callRe); it != std::sregex_iterator();
             ++it) {
            std::size_t open = it->position() + it->length() - 1;
            std::vector<std::string> args = SplitArgs(code, open);
            if (args.size() <= f.idArg) continue;
            Call call{lineOf(it->position()), f.name, {}, {}, std::nullopt};
            const std::string& idArg = args[f.idArg];
            for (auto n = std::sregex_iterator(idArg.begin(), idArg.end(), number);
                 n != std::sregex_iterator(); ++n)
                call.literals.push_back(static_cast<unsigned>(std::stoul((*n)[1])));
            for (auto n = std::sregex_iterator(idArg.begin(), idArg.end(), name); n != std::sregex_iterator();
                 ++n)
                call.names.push_back(n->str());
            if (f.formatArgs) call.args = args.size() > *f.formatArgs ? BracedCount(args[*f.formatArgs]) : 0;
            if (!call.literals.empty() || !call.names.empty()) calls.push_back(call);
        }
    }
    static const std::regex definition(R"(\bIDS_\w+\s*=\s*\d+)");
    for (auto d = std::sregex_iterator(code.begin(), code.end(), definition); d != std::sregex_iterator();
         ++d)
        strayDefinitions.push_back(lineOf(d->position()) + ": " + d->str());
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The source tree: $MQ_SOURCE_DIR (set by ctest), else the nearest folder above the test program
// that holds the header, so the program can also be run by hand.
fs::path SourceDir() {
    if (const char* dir = std::getenv("MQ_SOURCE_DIR"); dir && *dir) return dir;
    std::error_code ec;
    for (fs::path p = twGetExeDir(); !p.empty(); p = p.parent_path()) {
        if (fs::exists(p / "src/platform/string_ids.h", ec)) return p;
        if (p == p.parent_path()) break;
    }
    return {};
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += "\n  " + s;
    return out;
}

// --- The checks --------------------------------------------------------------------------------

// What the sources say, read once for all the tests.
struct SourceFacts {
    fs::path dir;
    std::vector<std::string> errors;
    std::vector<StringId> ids;
    std::vector<Call> calls;
    std::vector<std::string> strays;
};

const SourceFacts& Sources() {
    static const SourceFacts facts = [] {
        SourceFacts f;
        f.dir = SourceDir();
        if (f.dir.empty()) return f;
        // string_ids.h and the headers of single subjects next to it (string_ids_key.h, ...).
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(f.dir / "src/platform", ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("string_ids", 0) != 0 || e.path().extension() != ".h") continue;
            std::vector<StringId> more = ParseStringIds(ReadAll(e.path()), f.errors);
            f.ids.insert(f.ids.end(), more.begin(), more.end());
        }
        for (const auto& e : fs::recursive_directory_iterator(f.dir / "src", ec)) {
            std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                ScanSource(fs::relative(e.path(), f.dir).string(), ReadAll(e.path()), f.calls, f.strays);
        }
        return f;
    }();
    return facts;
}

class StringCoverage : public MqTest {
protected:
    void SetUp() override {
        MqTest::SetUp();
        const SourceFacts& facts = Sources();
        ASSERT_FALSE(facts.dir.empty()) << "set MQ_SOURCE_DIR to the source tree";
        ASSERT_TRUE(facts.errors.empty()) << Join(facts.errors);
        ASSERT_GT(facts.ids.size(), 100u);
        ASSERT_TRUE(TW_LoadLanguageLibraries(1)) << TW_LastLibraryError();
    }
    void TearDown() override {
        TW_FreeLibraries();
        MqTest::TearDown();
    }

    const StringId* Find(const std::string& name) const {
        for (const auto& id : ids_)
            if (id.name == name) return &id;
        return nullptr;
    }
    const StringId* FindNumber(unsigned number) const {
        for (const auto& id : ids_)
            if (!id.base && id.number == number) return &id;
        return nullptr;
    }
    static std::optional<std::string> Text(unsigned number) {
        std::string text;
        if (TW_LoadString(number, text) == 0) return std::nullopt;
        return text;
    }
    // Numbers of "NAME (n)" not found in the library.
    static void NeedText(unsigned number, const std::string& what, std::vector<std::string>& missing) {
        if (!Text(number)) missing.push_back(std::to_string(number) + " " + what);
    }

    const std::vector<StringId>& ids_ = Sources().ids;
    const std::vector<Call>& calls_ = Sources().calls;
    const std::vector<std::string>& strays_ = Sources().strays;
};

} // namespace

TEST(StringScanner, FindsNumbersInEveryMessageCall) {
    const std::vector<std::string> lines = {
        "// twMessageBoxNum(nullptr, 4999, MB_OK); a comment is not code",
        "void f(HWND w, const std::string& p, int n) {",
        "    twMessageBoxNum(w, 4491, MB_OK, {Arg(4000)});",
        "    twFileMessageBoxNum(w, IDS_FILE_CANNOT_OPEN, p, MB_OK);",
        "    std::string s = twLoadStringNum(n ? 4410 : 4411) + \"twLoadStringNum(4998)\";",
        "    TW_LoadString(IDS_BRAND_WORD_BASE + n, s);",
        "    twFileErrorMessage(w, p, 4192u);",
        "    FormatNumbered(IDS_KEY_DELETE_USED, {Arg(n), Arg(FormatMsg(\"%u\", {Arg(1)}))});",
        "    /* twHasString(4997) */ twHasString(",
        "        4200);",
        "    auto raw = R\"x(twMessageBoxNum(w, 4996, \"q\", MB_OK))x\"; long big = 1'000'000;",
        "    char q = '\"'; twMessageBoxNum(w, 4201, MB_OK);",
        "}",
        "constexpr unsigned IDS_LOCAL = 4120;",
    };
    std::string src;
    for (const auto& l : lines) src += l + "\n";
    std::vector<Call> calls;
    std::vector<std::string> strays;
    ScanSource("x.cpp", src, calls, strays);
    std::vector<unsigned> literals;
    std::vector<std::string> names;
    for (const Call& c : calls) {
        literals.insert(literals.end(), c.literals.begin(), c.literals.end());
        names.insert(names.end(), c.names.begin(), c.names.end());
    }
    std::sort(literals.begin(), literals.end());
    EXPECT_EQ(literals, (std::vector<unsigned>{4192, 4200, 4201, 4410, 4411, 4491}));
    EXPECT_EQ(names, (std::vector<std::string>{"IDS_FILE_CANNOT_OPEN", "IDS_KEY_DELETE_USED",
                                               "IDS_BRAND_WORD_BASE"}));
    ASSERT_EQ(strays.size(), 1u);
    EXPECT_EQ(strays[0].rfind("x.cpp:14: IDS_LOCAL", 0), 0u) << strays[0];
    for (const Call& c : calls) {
        if (c.function == "twFileMessageBoxNum") {
            EXPECT_EQ(c.args, 0u);
        } else if (c.function == "FormatNumbered") {
            EXPECT_EQ(c.args, 2u);
        } else if (c.function == "twHasString") {
            EXPECT_EQ(c.where, "x.cpp:9");
        } else if (c.function == "twMessageBoxNum" && c.literals == std::vector<unsigned>{4491}) {
            EXPECT_EQ(c.args, 1u);
        }
    }
}

TEST(StringScanner, ReadsTheHeaderForm) {
    std::vector<std::string> errors;
    auto ids = ParseStringIds("constexpr unsigned IDS_A = 12; // [%s %u] name, minutes\n"
                              "constexpr unsigned IDS_B = 13;\n"
                              "constexpr unsigned IDS_C_BASE = 5000; // + brand\n"
                              "constexpr unsigned IDS_D = 14; // [%5.2f %-3ld %c]\n",
                              errors);
    EXPECT_TRUE(errors.empty()) << Join(errors);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0].kinds, "si");
    EXPECT_EQ(ids[1].kinds, std::nullopt);
    EXPECT_TRUE(ids[2].base);
    EXPECT_EQ(ids[3].kinds, "fii");
    ParseStringIds("constexpr int IDS_E = 15;\nconstexpr unsigned IDS_F = 16; // [%q]\n", errors);
    EXPECT_EQ(errors.size(), 2u) << "a constant of another form and a bad argument list are reported";
}

TEST(StringScanner, ConversionKindsFollowTheFormatter) {
    EXPECT_EQ(ConversionKinds("plain"), "");
    EXPECT_EQ(ConversionKinds("%s has %u of %d, %x %X %c %i"), "siiiiii");
    EXPECT_EQ(ConversionKinds("%-8.3f %g %e %lu %hd"), "fffii");
    bool doubled = false;
    EXPECT_EQ(ConversionKinds("100%% sure", &doubled), "");
    EXPECT_TRUE(doubled);
    EXPECT_EQ(ConversionKinds("50% off"), std::nullopt) << "'% o' is no conversion";
    EXPECT_EQ(ConversionKinds("ends in %"), std::nullopt);
    EXPECT_EQ(ConversionKinds("%1234d"), std::nullopt) << "the formatter reads at most three width digits";
}

TEST(StringScanner, Utf8CheckIsStrict) {
    EXPECT_TRUE(IsUtf8("Colour \xC3\xA9 \xE2\x80\xA6 \xF0\x9F\xA7\xB5"));
    EXPECT_FALSE(IsUtf8("\xC3"));             // cut short
    EXPECT_FALSE(IsUtf8("\xE2\x80"));         // cut short
    EXPECT_FALSE(IsUtf8("\xC0\xAF"));         // overlong '/'
    EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(IsUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
    EXPECT_FALSE(IsUtf8("\x80"));             // stray continuation byte
    EXPECT_FALSE(IsUtf8("\xFF"));
}

TEST_F(StringCoverage, HeaderAgreesWithTheCompiledConstants) {
    const StringId* wide = Find("IDS_CHART_TOO_WIDE");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->number, IDS_CHART_TOO_WIDE);
    EXPECT_EQ(wide->kinds, "i");
    ASSERT_NE(Find("IDS_RESIZE_LOSES"), nullptr);
    EXPECT_EQ(Find("IDS_RESIZE_LOSES")->kinds, "iiiiii");
    ASSERT_NE(Find("IDS_AUTOSAVE_REMINDER"), nullptr);
    EXPECT_EQ(Find("IDS_AUTOSAVE_REMINDER")->kinds, "si");
    ASSERT_NE(Find("IDS_BRAND_WORD_BASE"), nullptr);
    EXPECT_TRUE(Find("IDS_BRAND_WORD_BASE")->base);

    std::map<unsigned, std::string> seen;
    std::vector<std::string> twice;
    for (const auto& id : ids_) {
        if (id.base) continue;
        auto [it, fresh] = seen.emplace(id.number, id.name);
        if (!fresh) twice.push_back(std::to_string(id.number) + ": " + it->second + " and " + id.name);
    }
    EXPECT_TRUE(twice.empty()) << "one number, one meaning:" << Join(twice);
}

TEST_F(StringCoverage, StringNumbersAreDefinedOnlyInTheHeader) {
    std::vector<std::string> outside;
    for (const auto& s : strays_)
        if (s.find("platform/string_ids") == std::string::npos) outside.push_back(s);
    EXPECT_TRUE(outside.empty()) << "define string numbers in src/platform/string_ids*.h:" << Join(outside);

    std::vector<std::string> unknown;
    for (const Call& c : calls_)
        for (const auto& n : c.names)
            if (!Find(n)) unknown.push_back(c.where + ": " + n);
    EXPECT_TRUE(unknown.empty()) << Join(unknown);
}

TEST_F(StringCoverage, EveryNumberUsedInTheCodeHasAText) {
    std::vector<std::string> missing;
    for (const auto& id : ids_)
        if (!id.base) NeedText(id.number, id.name, missing);
    std::vector<std::string> literal;
    for (const Call& c : calls_) {
        for (unsigned n : c.literals) {
            NeedText(n, "at " + c.where, missing);
            if (const StringId* id = FindNumber(n))
                literal.push_back(c.where + ": " + std::to_string(n) + " is " + id->name);
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " string numbers without a text:" << Join(missing);
    EXPECT_TRUE(literal.empty()) << "use the names:" << Join(literal);
}

TEST_F(StringCoverage, NumbersFormedAtRunTimeHaveTexts) {
    std::vector<std::string> missing;
    NeedText(IDS_PICTURE_ERROR, "picture error", missing);
    for (int code : kPicErrors) {
        ASSERT_LT(code, 0);
        NeedText(IDS_PICTURE_ERROR - code, "picture error " + std::to_string(code), missing);
    }
    for (unsigned style = 0; style <= 10; ++style)
        NeedText(IDS_STITCH_STYLE_WORD_BASE + style, "stitch style " + std::to_string(style), missing);
    for (unsigned brand : {250u, 251u}) NeedText(IDS_BRAND_WORD_BASE + brand, "generic brand", missing);

    // Every brand and type that has a thread range needs its word.
    mqr::Archive threads;
    ASSERT_TRUE(threads.Open(PathJoin(twGetDataDir(), ResLibFileName(ResLib::Threads))));
    std::set<unsigned> brands, types;
    for (const auto& [type, name] : threads.Entries()) {
        auto number = [](const std::string& id) {
            bool digits = id.size() >= 2 && id.size() <= 7 && id[0] == '#' &&
                          std::all_of(id.begin() + 1, id.end(),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
            return digits ? static_cast<unsigned>(std::stoul(id.substr(1))) : 0u;
        };
        unsigned t = number(type), b = number(name) % 10000;
        if (t >= 1000 && t <= 1255 && b <= 255) types.insert(t - 1000), brands.insert(b);
    }
    EXPECT_FALSE(types.empty()) << "the thread library holds ranges";
    for (unsigned b : brands) NeedText(IDS_BRAND_WORD_BASE + b, "brand with a thread range", missing);
    for (unsigned t : types) NeedText(IDS_TYPE_WORD_BASE + t, "type with a thread range", missing);
    EXPECT_TRUE(missing.empty()) << missing.size() << " without a text:" << Join(missing);
}

TEST_F(StringCoverage, ConversionsMatchTheArgumentsPassed) {
    std::vector<std::string> wrong;
    for (const auto& id : ids_) {
        if (id.base) continue;
        auto text = Text(id.number);
        if (!text) continue; // reported by the coverage test
        bool doubled = false;
        auto kinds = ConversionKinds(*text, &doubled);
        std::string tag = std::to_string(id.number) + " " + id.name + ": ";
        if (!kinds)
            wrong.push_back(tag + "a '%' that starts no conversion");
        else if (id.kinds && *kinds != *id.kinds)
            wrong.push_back(tag + "conversions '" + *kinds + "', the code passes '" + *id.kinds + "'");
        else if (!id.kinds && (!kinds->empty() || doubled))
            wrong.push_back(tag + "takes no arguments, so it must hold no '%'");
    }
    // Calls that pass an argument list must pass as many as the text takes.
    for (const Call& c : calls_) {
        if (!c.args || c.literals.size() + c.names.size() != 1) continue;
        const StringId* id = c.names.empty() ? FindNumber(c.literals[0]) : Find(c.names[0]);
        if (!id || id->base) continue;
        std::size_t expected = id->kinds ? id->kinds->size() : 0;
        if (*c.args != expected)
            wrong.push_back(c.where + ": " + id->name + " passed " + std::to_string(*c.args) +
                            " arguments, takes " + std::to_string(expected));
    }
    EXPECT_TRUE(wrong.empty()) << Join(wrong);

    // The formatted messages really show their arguments.
    EXPECT_NE(FormatNumbered(IDS_CHART_TOO_WIDE, {Arg(4000)}).find("4000"), std::string::npos);
    EXPECT_NE(FormatNumbered(IDS_CHART_TOO_HIGH, {Arg(4000)}).find("4000"), std::string::npos);
    std::string reminder = FormatNumbered(IDS_AUTOSAVE_REMINDER, {Arg("/charts/rose.mqa"), Arg(10)});
    EXPECT_NE(reminder.find("/charts/rose.mqa"), std::string::npos);
    EXPECT_NE(reminder.find("10"), std::string::npos);
    std::string loses =
        FormatNumbered(IDS_RESIZE_LOSES, {Arg(101), Arg(102), Arg(103), Arg(104), Arg(105), Arg(106)});
    std::size_t at = 0;
    for (const char* n : {"101", "102", "103", "104", "105", "106"}) {
        std::size_t next = loses.find(n, at);
        ASSERT_NE(next, std::string::npos) << n << " in order in: " << loses;
        at = next;
    }
}

TEST_F(StringCoverage, EveryTextIsShortNonEmptyUtf8) {
    mqr::Archive lan;
    ASSERT_TRUE(lan.Open(PathJoin(twGetDataDir(), ResLibFileName(ResLib::BaseLanguage))));
    std::vector<std::string> bad;
    std::size_t strings = 0;
    for (const auto& [type, name] : lan.Entries()) {
        if (type != "STRING") continue;
        ++strings;
        std::size_t size = 0;
        const std::uint8_t* p = lan.Find(type, name, &size);
        ASSERT_NE(p, nullptr);
        std::string text(reinterpret_cast<const char*>(p), size);
        if (text.empty()) bad.push_back(name + ": empty");
        if (size > kMaxStringChars) bad.push_back(name + ": " + std::to_string(size) + " bytes");
        if (!IsUtf8(text)) bad.push_back(name + ": not UTF-8");
    }
    auto named = std::count_if(ids_.begin(), ids_.end(), [](const StringId& id) { return !id.base; });
    EXPECT_GE(strings, static_cast<std::size_t>(named)) << "the texts of the named numbers at least";
    EXPECT_TRUE(bad.empty()) << Join(bad);
}

TEST_F(StringCoverage, ListTextsAreDistinct) {
    // A choice is read back by its text, so the texts of one list must differ.
    const std::vector<std::vector<unsigned>> lists = {
        {IDS_SIZE_PHYSICAL, IDS_SIZE_PIXELS, IDS_SIZE_AREA_2380, IDS_SIZE_AREA_4750, IDS_SIZE_AREA_9500,
         IDS_SIZE_AREA_19000, IDS_SIZE_AREA_38000, IDS_SIZE_AREA_76000, IDS_SIZE_AREA_152000, IDS_SIZE_TYPED},
        {IDS_COLOURS_GREY, IDS_COLOURS_WARM, IDS_COLOURS_TYPED, IDS_COLOURS_KEY_ONLY, IDS_COLOURS_5,
         IDS_COLOURS_10, IDS_COLOURS_15, IDS_COLOURS_20, IDS_COLOURS_25, IDS_COLOURS_30, IDS_COLOURS_35,
         IDS_COLOURS_40, IDS_COLOURS_50, IDS_COLOURS_70, IDS_COLOURS_100},
        {IDS_DETAIL_0, IDS_DETAIL_1, IDS_DETAIL_2, IDS_DETAIL_3, IDS_DETAIL_4, IDS_DETAIL_5},
        {IDS_BACKGROUND_KEEP, IDS_BACKGROUND_WHITE, IDS_BACKGROUND_BLACK},
        {IDS_FLESH_0, IDS_FLESH_1, IDS_FLESH_2, IDS_FLESH_3, IDS_FLESH_4, IDS_FLESH_5, IDS_FLESH_6},
        {IDS_COL_NUMBER, IDS_COL_COLOUR, IDS_COL_SYMBOL, IDS_COL_BACKSTITCH, IDS_COL_CATNO, IDS_COL_TYPE,
         IDS_COL_BRAND},
    };
    for (const auto& list : lists) {
        std::map<std::string, unsigned> seen;
        for (unsigned n : list) {
            auto text = Text(n);
            ASSERT_TRUE(text) << n;
            auto [it, fresh] = seen.emplace(*text, n);
            EXPECT_TRUE(fresh) << n << " and " << it->second << " both read \"" << *text << "\"";
        }
    }
}
