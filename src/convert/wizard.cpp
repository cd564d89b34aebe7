/*
 * Runs the photo-conversion wizard over its own copy of a PCI record. PhotoWizardStart copies the
 * record and picture, and each page entry reloads the editable values from the record through
 * LoadPhotoWizardValues. PhotoWizardNext writes the current page's values back through ApplyPage,
 * checking and reporting refused values, then moves on or finishes, while PhotoWizardBack writes
 * without messages and steps back. The remaining functions build the lists and visibility rules
 * the pages show, apply all values at once for the redo dialog, and build the record for a
 * re-conversion from a chart header.
 */
#include "convert/wizard.h"

#include <algorithm>
#include <cstring>

#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/thread_types.h"

namespace {

// Number offered when the typed colour mode is chosen while no number is set.
constexpr int kColourNumberStart = 30;
constexpr unsigned kWarn = MB_OK | MB_ICONEXCLAMATION;

// Values are colour modes for amqSetColorMode; key-only is 0, so only the re-used key threads are
// counted.
const std::vector<ListEntry> kColourModes = {
    {IDS_COLOURS_GREY, kColorModeGrey},
    {IDS_COLOURS_WARM, kColorModeWarm},
    {IDS_COLOURS_KEY_ONLY, 0},
    {IDS_COLOURS_5, 5},
    {IDS_COLOURS_10, 10},
    {IDS_COLOURS_15, 15},
    {IDS_COLOURS_20, 20},
    {IDS_COLOURS_30, 30},
    {IDS_COLOURS_40, 40},
    {IDS_COLOURS_50, 50},
    {IDS_COLOURS_100, 100},
    {IDS_COLOURS_TYPED, kColorModeTyped},
};
// Texts an older list could hold.
const std::vector<ListEntry> kUnlistedColourModes = {
    {IDS_COLOURS_25, 25}, {IDS_COLOURS_35, 35}, {IDS_COLOURS_70, 70}};

// Always false, so a check can return it directly; the message is shown only when report is true.
bool Report(HWND owner, bool report, unsigned id, const std::vector<MsgArg>& args = {}) {
    if (report) twMessageBoxNum(owner, id, kWarn, args);
    return false;
}

bool TypedSizeOK(HWND owner, const PhotoWizardValues& v, bool report) {
    // Only the typed mode has a size to check; a typed width of 0, for instance, is refused with
    // IDS_SIZE_TOO_SMALL.
    if (!IsPhotoSizeTyped(v.sizeMode)) return true;
    if (v.width <= 0 || v.height <= 0) return Report(owner, report, IDS_SIZE_TOO_SMALL);
    if (v.width > kMaxChartSide)
        return Report(owner, report, IDS_CHART_TOO_WIDE, {Arg(unsigned{kMaxChartSide})});
    if (v.height > kMaxChartSide)
        return Report(owner, report, IDS_CHART_TOO_HIGH, {Arg(unsigned{kMaxChartSide})});
    return true;
}

bool ColourNumberOK(HWND owner, const PhotoWizardValues& v, bool report) {
    if (v.colourMode == kColorModeTyped && v.number <= 0) return Report(owner, report, IDS_COLOURS_ZERO);
    return true;
}

void ApplySize(PCI* pci, const PhotoWizardValues& v, const PhotoPicture& picture) {
    // Counts are made usable before they size the chart and before they are stored, so the stored
    // size and counts agree.
    const float countH = SanePhotoCount(v.countH);
    const float countV = SanePhotoCount(v.countV);
    // Starts from the typed width and height, which the typed mode keeps and every other mode
    // replaces.
    PhotoSize size{v.width, v.height};
    // A picture that cannot be sized leaves the fall-back size, as the conversion would.
    GetPhotoPictureConvertSize(picture, countH, countV, v.sizeMode, &size);
    amqSetChartSize(pci, v.sizeMode, size.width, size.height, v.countRatio, countH, countV);
    amqSetMaterial(pci, v.materialBrand, v.materialType, v.materialCatNo.c_str(), v.materialColor);
}

void ApplyColours(PCI* pci, const PhotoWizardValues& v, int extra) {
    amqSetColorMode(pci, v.colourMode, v.number, extra);
    amqSetDesignDetail(pci, v.designDetail);
    amqSetFleshColor(pci, v.fleshColor);
    // A hidden flesh-detail choice follows the picture's detail, or the usual flesh level.
    if (IsFleshDetailShown(v.fleshColor))
        amqSetFleshDetail(pci, v.fleshDetail);
    else
        amqSetFleshDetail(pci, v.fleshColor ? 1 : v.designDetail);
}

// Writes the page's values into the record; false (the record unchanged) when a value is refused.
bool ApplyPage(HWND owner, PhotoWizard* w, int page, bool report) {
    const PhotoWizardValues& v = w->values;
    switch (page) {
    case kWizPageType:
        // Leaving the type page resets threads, colours, detail, material and size choice to that
        // type's defaults, overwriting what later pages had stored.
        SetPhotoTypeDefaults(&w->pci, v.style);
        return true;
    case kWizPageThread:
        amqSetThread(&w->pci, v.brand, v.type);
        return true;
    case kWizPageSize:
        // A refused typed size returns before anything is written, so the record keeps its last
        // size.
        if (!TypedSizeOK(owner, v, report)) return false;
        ApplySize(&w->pci, v, w->picture);
        return true;
    case kWizPageBackground:
        amqSetDesignBackground(&w->pci, v.background);
        return true;
    case kWizPageColours:
        if (!ColourNumberOK(owner, v, report)) return false;
        ApplyColours(&w->pci, v, w->extra);
        return true;
    default:
        // Pages without settings always accept.
        return true;
    }
}

void EnterPage(PhotoWizard* w) {
    // Every value is reloaded from the record, so a page shows what earlier pages wrote, such as
    // the type defaults.
    LoadPhotoWizardValues(w->pci, &w->values);
    PhotoWizardValues& v = w->values;
    // The typed fields start from the size the current choice gives.
    if (v.width <= 0 || v.height <= 0) {
        const PhotoSize s = PhotoWizardSizePreview(v, w->picture);
        v.width = s.width;
        v.height = s.height;
    }
}

// Keeps entries in the list's order, whatever the order of values.
std::vector<ListEntry> Filter(const std::vector<ListEntry>& list, std::initializer_list<int> values) {
    std::vector<ListEntry> out;
    for (const ListEntry& e : list)
        if (std::find(values.begin(), values.end(), e.value) != values.end()) out.push_back(e);
    return out;
}

const std::vector<ListEntry>& DetailList() {
    // Levels 0 to 4; level 5 is not offered though the record can hold it.
    static const std::vector<ListEntry> list = {
        {IDS_DETAIL_0, 0}, {IDS_DETAIL_1, 1}, {IDS_DETAIL_2, 2}, {IDS_DETAIL_3, 3}, {IDS_DETAIL_4, 4}};
    return list;
}

const std::vector<ListEntry>& FleshColours() {
    // Flesh colours 0 to 5; 6 is recognised only by FleshColorFromText.
    static const std::vector<ListEntry> list = {{IDS_FLESH_0, 0}, {IDS_FLESH_1, 1}, {IDS_FLESH_2, 2},
                                                {IDS_FLESH_3, 3}, {IDS_FLESH_4, 4}, {IDS_FLESH_5, 5}};
    return list;
}

} // namespace

void LoadPhotoWizardValues(const PCI& pci, PhotoWizardValues* v) {
    if (!v) return;
    PhotoWizardValues r;
    // Normalised, so style 4 shows as tapestry (3).
    r.style = PhotoTypeOfStyle(pci.wStitchStyle);
    amqGetThread(&pci, &r.brand, &r.type);
    amqGetChartSize(&pci, &r.sizeMode, &r.width, &r.height, &r.countRatio, &r.countH, &r.countV);
    // Same 32 bytes as the record's field, which amqGetMaterial fills with a terminated text.
    char catNo[32];
    amqGetMaterial(&pci, &r.materialBrand, &r.materialType, catNo, &r.materialColor);
    r.materialCatNo = catNo;
    r.background = amqGetDesignBackground(&pci);
    r.colourMode = amqGetColorMode(&pci);
    // -1 marks no typed number; PhotoWizardSetColourMode replaces it with 30 when the typed mode
    // is picked.
    r.number = r.colourMode == kColorModeTyped ? int{pci.wColors} : -1;
    r.designDetail = amqGetDesignDetail(&pci);
    r.fleshColor = amqGetFleshColor(&pci);
    r.fleshDetail = amqGetFleshDetail(&pci);
    *v = std::move(r);
}

// ---- the wizard -----------------------------------------------------------------------------------

std::vector<int> PhotoWizardAllPages() {
    // Page order used when no page list is given.
    return {kWizPageType, kWizPageThread, kWizPageSize, kWizPageBackground, kWizPageColours};
}

void PhotoWizardStart(PhotoWizard* w, const PCI& pci, const PhotoPicture& picture, int extra,
                      std::vector<int> pages) {
    if (!w) return;
    w->pci = pci;
    w->picture = picture;
    // A negative extra counts as 0; an empty page list means all five pages.
    w->extra = std::max(extra, 0);
    w->pages = pages.empty() ? PhotoWizardAllPages() : std::move(pages);
    // A result of 0 means the wizard is still running.
    w->at = 0;
    w->result = 0;
    EnterPage(w);
}

int PhotoWizardPage(const PhotoWizard& w) {
    if (w.result) return w.result;
    // Once finished or cancelled the result is returned instead of a page; a position past the end
    // reads as finished.
    return w.at < w.pages.size() ? w.pages[w.at] : kWizardFinished;
}

bool PhotoWizardIsFirstPage(const PhotoWizard& w) {
    return w.at == 0;
}

bool PhotoWizardIsLastPage(const PhotoWizard& w) {
    // Also true for an empty page list.
    return w.at + 1 >= w.pages.size();
}

int PhotoWizardNext(HWND owner, PhotoWizard* w) {
    if (!w) return kWizardCancelled;
    if (w->result) return w->result;
    // A refused value keeps the wizard on the same page, whose id is returned.
    if (!ApplyPage(owner, w, PhotoWizardPage(*w), true)) return PhotoWizardPage(*w);
    if (PhotoWizardIsLastPage(*w)) {
        // Finishing does not advance the position; the result is reported from now on.
        w->result = kWizardFinished;
        return w->result;
    }
    ++w->at;
    EnterPage(w);
    return PhotoWizardPage(*w);
}

int PhotoWizardBack(HWND owner, PhotoWizard* w) {
    if (!w) return kWizardCancelled;
    // Nothing happens on the first page or after the wizard has ended.
    if (w->result || w->at == 0) return PhotoWizardPage(*w);
    // The type page is never left backwards, so no type defaults are applied here.
    ApplyPage(owner, w, PhotoWizardPage(*w), false);
    // With messages off a refused value is dropped silently: the record stays as it was and the
    // earlier page reloads from it.
    --w->at;
    EnterPage(w);
    return PhotoWizardPage(*w);
}

int PhotoWizardCancel(PhotoWizard* w) {
    if (!w) return kWizardCancelled;
    // A finished wizard stays finished; any other state becomes cancelled.
    if (w->result != kWizardFinished) w->result = kWizardCancelled;
    return w->result;
}

// ---- what the pages offer -----------------------------------------------------------------------------

std::vector<int> GetPhotoTypeStyles() {
    return {kPhotoStyleCross, kPhotoStyleTapestry, kPhotoStyleRug};
}

int PhotoTypeOfStyle(int style) {
    // Same mapping as SetPhotoTypeDefaults, so every result is one of the three type styles.
    if (style == 3 || style == 4) return kPhotoStyleTapestry;
    if (style == kPhotoStyleRug) return kPhotoStyleRug;
    return kPhotoStyleCross;
}

std::vector<int> GetPhotoThreadBrands() {
    return GetThreadBrandComboCodes(kPickThreads);
}

std::vector<int> GetPhotoThreadTypes(int brand) {
    return GetThreadTypeComboCodes(kPickThreads, brand);
}

int KeepPhotoThreadType(int brand, int type) {
    const std::vector<int> types = GetPhotoThreadTypes(brand);
    // 0 when the brand offers no types; otherwise the current type if the brand offers it, else
    // the brand's first type.
    if (types.empty()) return 0;
    return std::find(types.begin(), types.end(), type) != types.end() ? type : types.front();
}

void PhotoWizardSetBrand(PhotoWizardValues* v, int brand) {
    if (!v) return;
    v->brand = brand;
    v->type = KeepPhotoThreadType(brand, v->type);
}

std::vector<ListEntry> GetPhotoSizeList() {
    std::vector<ListEntry> list;
    for (const PhotoSizeEntry& e : kPhotoSizeList) list.push_back({e.textId, e.sizeMode});
    return list;
}

PhotoSize PhotoWizardSizePreview(const PhotoWizardValues& v, const PhotoPicture& picture) {
    PhotoSize size{v.width, v.height};
    // Counts are passed unchanged: the physical mode replaces unusable ones with the default, and
    // an area mode given an unusable count ignores the picture's aspect and gives a square.
    GetPhotoPictureConvertSize(picture, v.countH, v.countV, v.sizeMode, &size);
    return size;
}

bool IsPhotoSizeTyped(int sizeMode) {
    return sizeMode == kSizeModeTyped;
}

bool IsMaterialBrandShown(int materialBrand) {
    // 251 is the record's no-brand code.
    return materialBrand != 251;
}

std::vector<ListEntry> GetBackgroundList() {
    return {{IDS_BACKGROUND_KEEP, 0}, {IDS_BACKGROUND_WHITE, 1}, {IDS_BACKGROUND_BLACK, 2}};
}

std::vector<ListEntry> GetColourModeList(bool keyReused) {
    std::vector<ListEntry> list;
    for (const ListEntry& e : kColourModes)
        if (keyReused || e.textId != IDS_COLOURS_KEY_ONLY) list.push_back(e);
    return list;
}

int ColourModeFromText(unsigned textId) {
    // Older texts for 25, 35 and 70 are still recognised, and amqGetColorMode reads those counts
    // back as list modes; any other text gives -1.
    for (const auto* list : {&kColourModes, &kUnlistedColourModes})
        for (const ListEntry& e : *list)
            if (e.textId == textId) return e.value;
    return -1;
}

bool IsColourNumberEnabled(int colourMode) {
    return colourMode == kColorModeTyped;
}

void PhotoWizardSetColourMode(PhotoWizardValues* v, int colourMode) {
    if (!v) return;
    v->colourMode = colourMode;
    // Only a missing number (-1 from LoadPhotoWizardValues) is replaced, so a typed number
    // survives switching modes.
    if (IsColourNumberEnabled(colourMode) && v->number < 0) v->number = kColourNumberStart;
}

std::vector<ListEntry> GetDesignDetailList() {
    return DetailList();
}

std::vector<ListEntry> GetFleshDetailList() {
    // Flesh detail offers levels 0, 1, 2 and 4, in that order.
    return Filter(DetailList(), {0, 1, 2, 4});
}

std::vector<ListEntry> GetFleshColorList() {
    return FleshColours();
}

int FleshColorFromText(unsigned textId) {
    for (const ListEntry& e : FleshColours())
        if (e.textId == textId) return e.value;
    // Flesh colour 6 is recognised though the list stops at 5.
    return textId == IDS_FLESH_6 ? 6 : -1;
}

bool IsFleshDetailShown(int fleshColor) {
    return fleshColor != 0;
}

int FindListEntry(const std::vector<ListEntry>& list, int value) {
    // Index of the first entry with the value, or -1.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].value == value) return static_cast<int>(i);
    return -1;
}

// ---- the combined redo dialog ---------------------------------------------------------------------

std::vector<int> GetRedoStitchStyles(int threadType) {
    std::vector<int> styles;
    // Keeps cross, tapestry and rug, in that order, when IsStitchStyleOK accepts them for the
    // thread type.
    for (int style : GetPhotoTypeStyles())
        if (IsStitchStyleOK(threadType, style)) styles.push_back(style);
    return styles;
}

bool ApplyPhotoRedoValues(HWND owner, PCI* pci, const PhotoWizardValues& v, const PhotoPicture& picture) {
    if (!pci) return false;
    // Both checks run before anything is written, so a refused value leaves the record unchanged.
    if (!TypedSizeOK(owner, v, true) || !ColourNumberOK(owner, v, true)) return false;
    // Only the stitch style follows the type here; the type defaults are not applied, so every
    // other setting comes from v.
    pci->wStitchStyle = static_cast<std::uint16_t>(PhotoTypeOfStyle(v.style));
    amqSetThread(pci, v.brand, v.type);
    ApplySize(pci, v, picture);
    amqSetDesignBackground(pci, v.background);
    // The redo converts into a chart set up afresh, so no key threads are counted in.
    ApplyColours(pci, v, 0);
    return true;
}

// ---- the re-conversion with the chart's key ---------------------------------------------------------

void twGetReconvertPCI(PCI* pci, const TWCHEADER* h) {
    if (!pci) return;
    // Starts from the full defaults, cross stitch included, so a missing header leaves a plain
    // default record.
    twGetDefaultPCI(pci);
    if (!h) return;
    // Brand and type come from the header together, and only when the header names a thread type.
    amqSetThread(pci, h->cThreadType ? h->cThreadBrand : pci->wThreadBrand,
                 h->cThreadType ? h->cThreadType : pci->wThreadType);
    // The header keeps the material's brand in the byte after its type, and its catalogue number
    // (which need not end) in the material colour name.
    char catNo[sizeof(h->szMaterialColor) + 1] = {};
    // The buffer is one byte longer than the field and zero-filled, so the copied name always
    // ends.
    std::memcpy(catNo, h->szMaterialColor, sizeof(h->szMaterialColor));
    // The chart's background colour becomes the material colour.
    amqSetMaterial(pci, h->cReserved235, h->cMaterial, catNo, h->crBackground);
    // 1 puts the chart's key first, as the field's comment gives it.
    pci->wPalChoice = 1;
}

std::vector<int> ReconvertWizardPages() {
    // A re-conversion shows only the thread and colour pages.
    return {kWizPageThread, kWizPageColours};
}
