// The commands of the Key menu. Each asks its question, changes the key through the core and
// records one undo level when, and only when, the chart really changed.
#include <algorithm>

#include "app/key_commands_logic.h"
#include "chart/current.h"
#include "edit/undo.h"
#include "qt/command_groups.h"
#include "qt/key_commands.h"
#include "qt/key_dialogs.h"
#include "qt/main_window.h"
#include "threads/counts.h"
#include "threads/key.h"
#include "threads/key_order.h"
#include "threads/key_symbols.h"
#include "threads/key_transfer.h"
#include "threads/palette.h"
#include "threads/thread_types.h"

namespace {

// The previous choices of the dialogs, for the rest of the session.
OrderChoice g_order;
int g_symbolMode = kMatchSymDefault;
OpenPalChoice g_palette;
// Until the first accepted palette load, brand and type come from the chart's default entry
// instead of g_palette.
bool g_paletteChosen = false;

// Calls the hook from KeyDialogs when one is set, otherwise the Qt dialog function, with the same
// arguments; the return type follows whichever is called.
template <typename Fn, typename Real, typename... Args> auto Ask(const Fn& hook, Real real, Args... args) {
    return hook ? hook(args...) : real(args...);
}

PickedThread ThreadOf(const KEYENTRY& e) {
    PickedThread t;
    t.brand = e.Thread.cBrand;
    t.type = e.Thread.cType;
    std::copy(std::begin(e.Thread.CatNo), std::end(e.Thread.CatNo), t.catNo);
    // Keeps only the low 24 bits of the COLORREF, its red, green and blue bytes.
    t.colour = e.crColor & 0xFFFFFF;
    return t;
}

// The other entry proposed for move, swap, merge and copy.
int ProposedOther(unsigned command, int from, int count) {
    // Move proposes the entry's own place; the others propose the next entry, or the previous one
    // when the entry is the last. Example: count 5 and from 2 give 3; from 5 gives 4.
    if (command == kCmdMoveEntry) return from;
    return from < count ? from + 1 : from - 1;
}

bool AskMerge(HWND owner, const TWCHEADER* h, const std::vector<int>& from, unsigned* options) {
    const KeyDialogs& d = GetKeyDialogs();
    MergeOptionsQuestion q;
    // Starts from the options remembered in wMergeOptions and totals the stitch, French knot and
    // backstitch counts over every entry being merged, so the dialog can show them.
    q.options = wMergeOptions;
    q.used = GetKeyEntriesKinds(h, from);
    for (int e : from) {
        q.stitches += CountNormalStitchesKeyEntry(h, e);
        q.frenchKnots += CountFrenchKnotKeyEntry(h, e);
        q.backstitches += CountBackstitchKeyEntry(h, e);
    }
    if (!Ask(d.mergeOptions, AskMergeOptions, owner, &q)) return false;
    *options = FixMergeOptions(q.options, q.used);
    wMergeOptions = static_cast<std::uint16_t>(*options);
    return true;
}

// Carries out a command that may change the chart.
void RunChange(HWND owner, TWCHEADER* h, unsigned command) {
    const KeyDialogs& d = GetKeyDialogs();
    // Count and choice are read once, before any dialog, and fill the questions.
    const int count = GetKeyCount(h);
    const int choice = GetKeyChoice();
    switch (command) {
    case kCmdThreadColours:
        UpdateKeyLibraryColours(owner, h);
        break;
    case kCmdDefaultBrand: {
        int brand = h->cThreadBrand, type = h->cThreadType;
        // Brand and type start at the chart header's; the default thread changes only on OK.
        if (Ask(d.range, AskRange, owner, command, &brand, &type)) SetChartDefaultThread(h, brand, type);
        break;
    }
    case kCmdMatchColours: {
        KEYENTRY def;
        GetChartDefaultKeyEntry(h, &def);
        int brand = def.Thread.cBrand, type = def.Thread.cType;
        // Here the dialog starts from the default key entry's thread instead of the header fields.
        if (Ask(d.range, AskRange, owner, command, &brand, &type)) MatchColors(h, type, brand);
        break;
    }
    case kCmdAddKeyEntry: {
        KEYENTRY def;
        GetChartDefaultKeyEntry(h, &def);
        PickedThread t = ThreadOf(def);
        if (Ask(d.thread, AskThread, owner, command, &t)) AddThreadKeyEntry(h, t);
        break;
    }
    case kCmdThreadColour: {
        KEYENTRY old;
        // Without a valid selected entry the command does nothing.
        if (!GetKeyEntry(h, choice, &old)) break;
        PickedThread t = ThreadOf(old);
        if (Ask(d.thread, AskThread, owner, command, &t)) {
            const KEYENTRY fresh = WithThread(old, t);
            ReplaceKeyEntry(owner, h, choice, &fresh);
        }
        break;
    }
    case kCmdStitchStyle: {
        KEYENTRY old;
        if (!GetKeyEntry(h, choice, &old)) break;
        StitchStyleQuestion q{old.Thread.cType, old.cStitchStyle};
        // The style is range-checked before narrowing to uint8_t, so an answer outside
        // 0..kMaxStitchStyle changes nothing.
        if (Ask(d.stitchStyle, AskStitchStyle, owner, &q) && q.style >= 0 && q.style <= kMaxStitchStyle) {
            KEYENTRY fresh = old;
            fresh.cStitchStyle = static_cast<std::uint8_t>(q.style);
            ReplaceKeyEntry(owner, h, choice, &fresh);
        }
        break;
    }
    case kCmdAddEntries: {
        // Proposes appending one entry after the last: count 12 gives position 13.
        AddEntriesQuestion q{count, count + 1, 1};
        if (Ask(d.addEntries, AskAddEntries, owner, &q)) AddKeyEntries(h, q.position, q.n);
        break;
    }
    case kCmdDeleteEntry:
        DeleteKeyEntriesPlus(owner, h, choice, choice);
        break;
    case kCmdMoveEntry:
    case kCmdSwapEntries:
    case kCmdMergeEntries:
    case kCmdCopyEntry: {
        EntryQuestion q{command, choice, count, ProposedOther(command, choice, count)};
        // A cancelled dialog or a target outside 1..count ends the command unchanged.
        if (!Ask(d.entry, AskEntry, owner, &q) || q.to < 1 || q.to > count) break;
        if (command == kCmdMoveEntry) {
            MoveKeyEntry(h, choice, q.to);
        } else if (q.to == choice) {
            break;
        } else if (command == kCmdSwapEntries) {
            SwapKeyEntries(h, choice, q.to);
        } else if (command == kCmdCopyEntry) {
            CopyKeyEntry(h, choice, q.to);
        } else {
            unsigned options = 0;
            if (AskMerge(owner, h, {choice}, &options)) MergeKeyEntry(h, choice, q.to, options);
        }
        break;
    }
    case kCmdMergeSeveral: {
        MergeSeveralQuestion q{choice, {}};
        if (!Ask(d.mergeSeveral, AskMergeSeveral, owner, &q)) break;
        std::vector<int> merged;
        // Keeps each valid entry once, dropping entries outside 1..count and the target itself.
        // Example: choice 3, count 5 and answer {3, 6, 2, 2} give {2}.
        for (int e : q.merged)
            if (e >= 1 && e <= count && e != choice &&
                std::find(merged.begin(), merged.end(), e) == merged.end())
                merged.push_back(e);
        unsigned options = 0;
        if (!merged.empty() && AskMerge(owner, h, merged, &options))
            MergeSeveralKeyEntries(h, merged, choice, options);
        break;
    }
    case kCmdOrderKey: {
        // The dialog starts from the last accepted order, which is replaced only on OK.
        OrderChoice c = g_order;
        if (!Ask(d.order, AskOrder, owner, &c)) break;
        g_order = c;
        OrderKey(h, c.order, c.reverse, c.unusedLast);
        break;
    }
    case kCmdMatchSymbols: {
        int mode = g_symbolMode;
        if (!Ask(d.matchSymbols, AskMatchSymbols, owner, &mode)) break;
        // The command offers the first two modes only.
        if (mode != kMatchSymDefault && mode != kMatchSymRearrange) break;
        g_symbolMode = mode;
        AutoMatchSym(h, mode);
        break;
    }
    case kCmdTidyKey:
        RationalizeKey(owner, h);
        break;
    case kCmdLoadPalette: {
        OpenPalChoice c = g_palette;
        if (!g_paletteChosen) {
            KEYENTRY def;
            GetChartDefaultKeyEntry(h, &def);
            c.brand = def.Thread.cBrand;
            c.type = def.Thread.cType;
        }
        // The path is cleared both before asking and before storing, so a file chosen once never
        // carries over to the next load.
        c.path.clear();
        if (!Ask(d.loadPalette, AskLoadPalette, owner, &c)) break;
        g_palette = c;
        g_palette.path.clear();
        g_paletteChosen = true;
        OpenPalWith(owner, h, c);
        break;
    }
    default:
        break;
    }
}

bool Handles(unsigned command) {
    return IsKeyCommand(command);
}

bool Enabled(unsigned command) {
    // Whether a command is enabled depends on the selected chart and on the current key choice.
    return IsKeyCommandEnabled(command, GetSelectedChart(), GetKeyChoice());
}

void Run(MainWindow& window, unsigned command) {
    TWCHEADER* h = GetSelectedChart();
    // Returns without action when no chart is selected or the command is disabled for it.
    if (!h || !Enabled(command)) return;
    const HWND owner = window.hwnd();
    const KeyDialogs& d = GetKeyDialogs();
    // Key information and saving a palette leave the chart as it is, so they return before the
    // undo step and the change check.
    if (command == kCmdKeyInfo) {
        const KeyInfo info = GetKeyInfo(h);
        if (d.keyInfo)
            d.keyInfo(owner, info);
        else
            ShowKeyInfo(owner, info);
        return;
    }
    if (command == kCmdSavePalette) {
        WritePltFile(owner, h, IsUntitledFileName(szChartPath) ? std::string() : szChartPath);
        return;
    }
    // Undo state is prepared before the change; fingerprints taken before and after decide whether
    // a change is reported.
    UpdateUndoAll();
    const std::uint64_t before = KeyChartFingerprint(h);
    RunChange(owner, h, command);
    // The selected chart is read again rather than reusing the old pointer.
    h = GetSelectedChart();
    if (!h) return;
    if (KeyChartFingerprint(h) != before) {
        // A new default brand is reported as a chart change, and every other command as a key
        // change.
        if (command == kCmdDefaultBrand)
            twChartChanged(command);
        else
            twKeyChanged(command);
    }
    // The selection stays within the key whatever the command did to it.
    if (GetKeyCount(h) && (GetKeyChoice() < 1 || GetKeyChoice() > GetKeyCount(h)))
        SetKeyChoice(h, GetKeyChoice());
    // The view is refreshed whether or not anything changed, including after a cancelled dialog.
    window.RefreshChart();
}

} // namespace

void ResetKeyCommandChoices() {
    // All four session choices reset together, so palette defaults come from the chart again.
    g_order = OrderChoice{};
    g_symbolMode = kMatchSymDefault;
    g_palette = OpenPalChoice{};
    g_paletteChosen = false;
}

const CommandGroup& KeyCommandGroup() {
    // Handles, Enabled and Run are bundled into one static group, built on first use and returned
    // by reference.
    static const CommandGroup group{Handles, Enabled, Run};
    return group;
}
