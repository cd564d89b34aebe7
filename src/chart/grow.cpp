#include <algorithm>

#include "chart/document.h"
#include "platform/messages.h"
#include "platform/string_ids.h"

namespace {

enum class OnFail { Quiet, AskNumbered, AskNotes };

// Resizes (or first allocates) a block to `bytes`. While memory is short the user may retry.
int Resize(HGLOBAL* slot, std::size_t bytes, OnFail onFail, unsigned msg = 0) {
    for (;;) {
        if (*slot) {
            if (GlobalReAlloc(*slot, bytes, GHND)) return 1;
        } else {
            *slot = GlobalAlloc(GHND, bytes);
            if (*slot) return 1;
        }
        int answer;
        switch (onFail) {
        case OnFail::Quiet:
            return 0;
        case OnFail::AskNumbered:
            answer = twMessageBoxNum(nullptr, msg, MB_RETRYCANCEL | MB_ICONEXCLAMATION);
            break;
        default:
            answer = twMessageBox(nullptr, "Short of Memory.\nUnable to do Notes.",
                                  MB_RETRYCANCEL | MB_ICONEXCLAMATION);
            break;
        }
        if (answer != IDRETRY) return 0;
    }
}

std::size_t AtLeastOne(std::size_t n) {
    return std::max<std::size_t>(n, 1);
}

} // namespace

int ReAllocKey(TWCHEADER* h) {
    std::size_t room = (std::max<std::size_t>(h->nKey, 50) + 1) * sizeof(KEYENTRY);
    return Resize(&h->hKey, room, OnFail::Quiet);
}

int twReAllocChart(TWCHEADER* h) {
    return Resize(&h->hStitches, AtLeastOne(std::size_t{h->wWidth} * h->wHeight) * 2, OnFail::Quiet);
}

int twReAllocBackstitch(TWCHEADER* h) {
    return Resize(&h->hBackstitches, AtLeastOne(h->nBackstitches) * sizeof(BACKSTITCH), OnFail::AskNumbered,
                  IDS_NO_MEMORY);
}

int twReAllocHalfstitch(TWCHEADER* h) {
    return Resize(&h->hHalfstitches, AtLeastOne(h->nHalfstitches) * sizeof(HALFSTITCH), OnFail::Quiet);
}

int twReAllocExtraStitch(TWCHEADER* h) {
    return Resize(&h->hExtrastitches, AtLeastOne(h->nExtrastitches) * sizeof(EXTRASTITCH),
                  OnFail::AskNumbered, IDS_NO_MEMORY_ITEMS);
}

int twReAllocCenterMark(TWCHEADER* h) {
    return Resize(&h->hCentermarks, AtLeastOne(h->nCentermarks) * sizeof(CENTERMARK), OnFail::AskNumbered,
                  IDS_NO_MEMORY_ITEMS);
}

int twReAllocLabel(TWCHEADER* h) {
    return Resize(&h->hLabels, AtLeastOne(h->nLabels) * sizeof(LABEL), OnFail::AskNumbered,
                  IDS_NO_MEMORY_ITEMS);
}

int twReAllocBorder(TWCHEADER* h) {
    return Resize(&h->hBorders, AtLeastOne(h->nBorders) * sizeof(BORDER), OnFail::AskNumbered,
                  IDS_NO_MEMORY_ITEMS);
}

int ReAllocText(TWCHEADER* h) {
    return Resize(&h->hText, AtLeastOne(h->nText) * sizeof(TEXTITEM), OnFail::AskNumbered, IDS_NO_MEMORY);
}

int ReAllocNotes(TWCHEADER* h) {
    // Room for the terminating zero.
    return Resize(&h->hNotes, std::size_t{h->nNotesLen} + 1, OnFail::AskNotes);
}

int ReAllocGalleryScript(TWCHEADER* h) {
    return Resize(&h->hGalleryScript, std::size_t{h->nScriptLen} + 1, OnFail::Quiet);
}

int ReAllocAttributes(TWCHEADER* h) {
    return Resize(&h->hAttributes, sizeof(ATTRIBUTES), OnFail::Quiet);
}

int ReAllocImports(TWCHEADER* h) {
    return Resize(&h->hImports, AtLeastOne(h->nImports) * sizeof(IMPORTLINK), OnFail::Quiet);
}
