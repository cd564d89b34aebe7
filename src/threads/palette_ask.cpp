#include "threads/palette_ask.h"

#include <cctype>
#include <charconv>

#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/thread_lib.h"
#include "threads/thread_types.h"

namespace {

constexpr int kAttempts = 3;
constexpr std::size_t kMaxAnswer = 64;

// Brand and type after the source word at `at`: none keeps the given ones, otherwise both must
// name a range that exists.
bool ReadBrandType(const std::vector<std::string>& words, std::size_t* at, int* brand, int* type) {
    if (*at >= words.size() || AnswerNumber(words[*at]) < 0) return PaletteRangeExists(*brand, *type);
    if (*at + 1 >= words.size()) return false;
    const int b = AnswerNumber(words[*at]);
    const int t = AnswerNumber(words[*at + 1]);
    if (b < 1 || t < 1 || !PaletteRangeExists(b, t)) return false;
    *brand = b;
    *type = t;
    *at += 2;
    return true;
}

bool ParseNewPal(const std::string& answer, NewPalChoice* choice) {
    const std::vector<std::string> words = SplitAnswer(answer);
    if (words.empty()) return false;
    const int source = AnswerNumber(words[0]);
    std::size_t at = 1;
    NewPalChoice c = *choice;
    c.source = source;
    switch (source) {
    case kNewPalStandard:
    case kNewPalRange:
        if (!ReadBrandType(words, &at, &c.brand, &c.type)) return false;
        break;
    case kNewPalFile:
        break;
    case kNewPalCurrent:
        if (!c.currentOffered) return false;
        break;
    case kNewPalDefault:
        if (!c.defaultOffered) return false;
        break;
    default:
        return false;
    }
    if (at != words.size()) return false;
    *choice = c;
    return true;
}

bool ParseOpenPal(const std::string& answer, OpenPalChoice* choice) {
    const std::vector<std::string> words = SplitAnswer(answer);
    if (words.empty()) return false;
    OpenPalChoice c = *choice;
    c.source = AnswerNumber(words[0]);
    if (c.source < kOpenPalFile || c.source > kOpenPalDefaultKey) return false;
    std::size_t at = 1;
    if (c.source == kOpenPalRange && !ReadBrandType(words, &at, &c.brand, &c.type)) return false;
    for (; at < words.size(); ++at) {
        const std::string& w = words[at];
        if (w.size() != 1) return false;
        switch (std::toupper(static_cast<unsigned char>(w[0]))) {
        case 'U':
            c.minimize = true;
            break;
        case 'M':
            c.merge = true;
            break;
        case 'S':
            c.matchSymbols = true;
            break;
        default:
            return false;
        }
    }
    *choice = c;
    return true;
}

template <typename Choice, typename Parse>
bool AskUntilUsable(HWND owner, const std::string& prompt, const std::string& initial, Choice* choice,
                    Parse parse) {
    for (int i = 0; i < kAttempts; ++i) {
        std::string answer;
        if (!Ui().AskText(owner, prompt, initial, kMaxAnswer, false, answer)) return false;
        if (parse(answer, choice)) return true;
        Ui().Beep(MB_ICONWARNING);
    }
    return false;
}

} // namespace

std::vector<std::string> SplitAnswer(const std::string& answer) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : answer) {
        if (ch == ',' || std::isspace(static_cast<unsigned char>(ch))) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

int AnswerNumber(const std::string& word) {
    int v = -1;
    const char* end = word.data() + word.size();
    auto r = std::from_chars(word.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || v < 0 || v > 999) return -1;
    return v;
}

bool AskNewPalText(HWND owner, NewPalChoice* choice) {
    std::string prompt = twLoadStringNum(IDS_NEWPAL_ASK);
    prompt += "\n" + twLoadStringNum(IDS_NEWPAL_STANDARD);
    prompt += "\n" + twLoadStringNum(IDS_NEWPAL_RANGE);
    prompt += "\n" + twLoadStringNum(IDS_NEWPAL_FILE);
    if (choice->currentOffered)
        prompt +=
            "\n" + FormatNumbered(IDS_NEWPAL_CURRENT, {Arg(choice->currentCount),
                                                       Arg(PaletteCodeWord(choice->currentBrand, true)),
                                                       Arg(PaletteCodeWord(choice->currentType, false))});
    if (choice->defaultOffered)
        prompt +=
            "\n" + FormatNumbered(IDS_NEWPAL_DEFAULT, {Arg(choice->defaultCount),
                                                       Arg(PaletteCodeWord(choice->defaultBrand, true)),
                                                       Arg(PaletteCodeWord(choice->defaultType, false))});
    std::string initial = std::to_string(choice->source);
    if (choice->source == kNewPalStandard || choice->source == kNewPalRange)
        initial += " " + std::to_string(choice->brand) + " " + std::to_string(choice->type);
    return AskUntilUsable(owner, prompt, initial, choice, ParseNewPal);
}

bool AskOpenPalText(HWND owner, OpenPalChoice* choice) {
    return AskUntilUsable(owner, twLoadStringNum(IDS_OPENPAL_ASK), std::to_string(choice->source), choice,
                          ParseOpenPal);
}

std::string PaletteCodeWord(int code, bool brand) {
    if (code == 0) return twLoadStringNum(brand ? IDS_PALETTE_NO_BRAND : IDS_PALETTE_NO_TYPE);
    if (code == kMixedCode)
        return twLoadStringNum(brand ? IDS_PALETTE_MIXED_BRANDS : IDS_PALETTE_MIXED_TYPES);
    std::string word;
    if (brand)
        twThreadBrandWordToStr(code, word);
    else
        twThreadTypeWordToStr(code, word);
    return word.empty() ? std::to_string(code) : word;
}

bool PaletteRangeExists(int brand, int type) {
    HGLOBAL range = twLoadThreadRange(brand, type);
    if (!range) return false;
    GlobalFree(range);
    return true;
}
