// The photo-conversion wizard and the combined redo dialog, as logic the desktop dialogs drive:
// which pages come in which order, what each page offers, what its controls start from and how
// leaving it changes the conversion settings. No window code lives here.
//
// A page loads its values from the working record when it is entered and writes them back when
// it is left, so a page always shows what the pages before it decided (choosing a type on the
// first page resets the record to that type's defaults).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chart/records.h"
#include "convert/pci.h"
#include "convert/photo_size.h"
#include "platform/ui.h"

// Pages in wizard order.
constexpr int kWizPageType = 0;
constexpr int kWizPageThread = 1;
constexpr int kWizPageSize = 2;
constexpr int kWizPageBackground = 3;
constexpr int kWizPageColours = 4;
// What a button press leads to besides a page.
constexpr int kWizardFinished = 100;
constexpr int kWizardCancelled = 101;

// The controls of every page (and of the redo dialog, which shows them all at once).
struct PhotoWizardValues {
    int style = kPhotoStyleCross; // type page: 1, 3 or 15
    int brand = 0;                // thread page
    int type = 0;
    int sizeMode = kSizeModeArea19000; // size page
    int width = 0;                     // typed size (size mode 11)
    int height = 0;
    int countRatio = 0;
    float countH = kPhotoCount14;
    float countV = kPhotoCount14;
    int materialBrand = 251; // material (hidden for brand 251)
    int materialType = 121;
    std::string materialCatNo;
    COLORREF materialColor = 0xFFFFFF;
    int background = 0;   // background page: 0 kept, 1 white, 2 black
    int colourMode = 30;  // colours page
    int number = -1;      // the typed number of colours; -1 while the field is empty
    int designDetail = 1; // 0..5
    int fleshColor = 0;   // 0..6
    int fleshDetail = 1;  // 0..5
};

void LoadPhotoWizardValues(const PCI& pci, PhotoWizardValues* v);

struct PhotoWizard {
    PCI pci{};                // the working record; the caller's copy changes only on success
    PhotoWizardValues values; // the current page's controls
    PhotoPicture picture;     // what the size page sizes
    int extra = 0;            // threads of the chart's key the conversion re-uses
    std::vector<int> pages;   // the pages shown, in order
    std::size_t at = 0;       // the page shown (index into pages)
    int result = 0;           // kWizardFinished or kWizardCancelled once over
};

// All five pages.
std::vector<int> PhotoWizardAllPages();
// Starts on the first page of `pages` (all five when empty).
void PhotoWizardStart(PhotoWizard* w, const PCI& pci, const PhotoPicture& picture, int extra,
                      std::vector<int> pages = {});
int PhotoWizardPage(const PhotoWizard& w);
bool PhotoWizardIsFirstPage(const PhotoWizard& w);
bool PhotoWizardIsLastPage(const PhotoWizard& w);
// Next: the page's values go into the record (leaving the type page applies its type defaults);
// a value the page refuses is reported and the page stays. Returns the page now shown, or
// kWizardFinished after the last page.
int PhotoWizardNext(HWND owner, PhotoWizard* w);
// Back: the page's values are kept when they are valid (nothing is reported), and the previous
// page is shown; on the first page nothing happens.
int PhotoWizardBack(HWND owner, PhotoWizard* w);
int PhotoWizardCancel(PhotoWizard* w);

// ---- what the pages offer -----------------------------------------------------------------------

struct ListEntry {
    unsigned textId;
    int value;
};

// Type page: cross stitch, tapestry, rug.
std::vector<int> GetPhotoTypeStyles();
// The type page's choice for a record's stitch style.
int PhotoTypeOfStyle(int style);
// Thread page: the brands offered for photo conversion and the types of one of them.
std::vector<int> GetPhotoThreadBrands();
std::vector<int> GetPhotoThreadTypes(int brand);
// The type after a change of brand: kept when the brand offers it, else its first type (0 when
// it offers none).
int KeepPhotoThreadType(int brand, int type);
// Changes the brand of the values, keeping the type where possible.
void PhotoWizardSetBrand(PhotoWizardValues* v, int brand);

// Size page.
std::vector<ListEntry> GetPhotoSizeList();
// The chart size the page's current choice gives.
PhotoSize PhotoWizardSizePreview(const PhotoWizardValues& v, const PhotoPicture& picture);
// Whether the typed width and height fields are in use.
bool IsPhotoSizeTyped(int sizeMode);
bool IsMaterialBrandShown(int materialBrand);

// Background page.
std::vector<ListEntry> GetBackgroundList();

// Colours page. The key-only entry (3523) is offered when the conversion re-uses the key.
std::vector<ListEntry> GetColourModeList(bool keyReused);
// The mode of a list text, including texts that are recognised but not listed; -1 for others.
int ColourModeFromText(unsigned textId);
bool IsColourNumberEnabled(int colourMode);
// Changes the colour mode of the values; the number field starts at 30 when it was empty.
void PhotoWizardSetColourMode(PhotoWizardValues* v, int colourMode);
std::vector<ListEntry> GetDesignDetailList();
std::vector<ListEntry> GetFleshDetailList();
std::vector<ListEntry> GetFleshColorList();
int FleshColorFromText(unsigned textId);
bool IsFleshDetailShown(int fleshColor);
// The list position of a value, -1 when the list does not show it.
int FindListEntry(const std::vector<ListEntry>& list, int value);

// ---- the combined redo dialog ---------------------------------------------------------------------

// The stitch styles of the type page that the thread type allows.
std::vector<int> GetRedoStitchStyles(int threadType);
// Writes every value into the record (the stitch style as chosen, no type defaults). False, with
// the message shown, for a value the dialog must refuse; the record is then unchanged.
bool ApplyPhotoRedoValues(HWND owner, PCI* pci, const PhotoWizardValues& v, const PhotoPicture& picture);

// ---- the re-conversion with the chart's key ---------------------------------------------------------

// Defaults, then the chart's thread brand and type and its material; the key comes first.
void twGetReconvertPCI(PCI* pci, const TWCHEADER* h);
// Its pages: threads, then colours and detail.
std::vector<int> ReconvertWizardPages();
