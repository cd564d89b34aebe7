#include "chart/imports.h"

#include <unordered_map>

#include "chart/document.h"

namespace {
std::unordered_map<HGLOBAL, int>& Users() {
    static std::unordered_map<HGLOBAL, int> users;
    return users;
}
ImpScreenReleaseFn g_screenRelease = nullptr;
} // namespace

void ImpBitmapAddRef(HGLOBAL hBitmap) {
    if (!hBitmap) return;
    auto [it, added] = Users().try_emplace(hBitmap, 1); // an unregistered block has one user already
    ++it->second;
}

void ImpBitmapRelease(HGLOBAL hBitmap) {
    if (!hBitmap) return;
    auto& users = Users();
    auto it = users.find(hBitmap);
    // A block nobody registered has one user: the link being released.
    if (it == users.end() || --it->second <= 0) {
        if (it != users.end()) users.erase(it);
        GlobalFree(hBitmap);
    }
}

int ImpBitmapUsers(HGLOBAL hBitmap) {
    auto it = Users().find(hBitmap);
    return it == Users().end() ? (GlobalIsBlock(hBitmap) ? 1 : 0) : it->second;
}

void ClearImportRuntime(IMPORTLINK* link) {
    link->hBitmap = 0;
    link->lpBitmap = 0;
    link->hScreenBmp = link->hScreenPal = link->hScreenBmp2 = link->hScreenPal2 = 0;
}

void SetImpScreenReleaseHook(ImpScreenReleaseFn fn) {
    g_screenRelease = fn;
}

void FreeImpLink(IMPORTLINK* link) {
    if (!link) return;
    if (g_screenRelease) g_screenRelease(link);
    ImpBitmapRelease(link->hBitmap);
    ClearImportRuntime(link);
}
