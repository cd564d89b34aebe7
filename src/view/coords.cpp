#include "view/coords.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/messages.h"

namespace {

constexpr unsigned kErrHalfstitchTool = 491;

std::int32_t Sat(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t ClampTo(std::int32_t v, std::int64_t lo, std::int64_t hi) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, std::max(lo, hi)));
}

double Cw() {
    return ViewSettings.fCellWidth;
}
double Ch() {
    return ViewSettings.fCellHeight;
}

bool InClient(POINT32 p) {
    return p.x >= 0 && p.y >= 0 && p.x < ChartWindow.width && p.y < ChartWindow.height;
}

std::int64_t W(const TWCHEADER* h) {
    return h ? h->wWidth : 0;
}
std::int64_t H(const TWCHEADER* h) {
    return h ? h->wHeight : 0;
}

void ClampBord(BORD* r, std::int64_t right, std::int64_t bottom) {
    r->left = ClampTo(r->left, 0, right);
    r->right = ClampTo(r->right, 0, right);
    r->top = ClampTo(r->top, 0, bottom);
    r->bottom = ClampTo(r->bottom, 0, bottom);
}

void ClipToWindow(BORD* r) {
    r->left = ClampTo(r->left, 0, ChartWindow.width);
    r->right = ClampTo(r->right, 0, ChartWindow.width);
    r->top = ClampTo(r->top, 0, ChartWindow.height);
    r->bottom = ClampTo(r->bottom, 0, ChartWindow.height);
}

void Intersect(BORD* r, const BORD& with) {
    r->left = std::max(r->left, with.left);
    r->top = std::max(r->top, with.top);
    r->right = std::min(r->right, with.right);
    r->bottom = std::min(r->bottom, with.bottom);
}

int OriginCorner(const TWCHEADER* h) {
    int corner = h ? h->wGridOrigin : 1;
    return corner >= 1 && corner <= 4 ? corner : 1;
}
bool FlipX(const TWCHEADER* h) {
    int c = OriginCorner(h);
    return c == 3 || c == 4;
}
bool FlipY(const TWCHEADER* h) {
    int c = OriginCorner(h);
    return c == 2 || c == 3;
}

// `span` is D - 1 for cells, D for grid points, 2D for backstitch points; `scale` 2 for backstitch.
POINT32 ToUser(const TWCHEADER* h, POINT32 p, std::int64_t spanX, std::int64_t spanY, int scale) {
    std::int64_t x = FlipX(h) ? spanX - p.x : p.x;
    std::int64_t y = FlipY(h) ? spanY - p.y : p.y;
    std::int64_t ox = h ? h->nUserOffsetX : 0;
    std::int64_t oy = h ? h->nUserOffsetY : 0;
    return {Sat(x + scale * ox), Sat(y + scale * oy)};
}

POINT32 FromUser(const TWCHEADER* h, POINT32 u, std::int64_t spanX, std::int64_t spanY, int scale) {
    std::int64_t x = u.x - scale * std::int64_t{h ? h->nUserOffsetX : 0};
    std::int64_t y = u.y - scale * std::int64_t{h ? h->nUserOffsetY : 0};
    if (FlipX(h)) x = spanX - x;
    if (FlipY(h)) y = spanY - y;
    return {Sat(x), Sat(y)};
}

void Order(BORD* r) {
    if (r->left > r->right) std::swap(r->left, r->right);
    if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

} // namespace

std::int32_t TruncToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

void GetChartRect(const TWCHEADER* h, BORD* r) {
    *r = {0, 0, static_cast<std::int32_t>(W(h)), static_cast<std::int32_t>(H(h))};
}
void GetChartGridRect(const TWCHEADER* h, BORD* r) {
    GetChartRect(h, r);
}
void GetChartBackstitchRect(const TWCHEADER* h, BORD* r) {
    *r = {0, 0, static_cast<std::int32_t>(2 * W(h)), static_cast<std::int32_t>(2 * H(h))};
}

POINT32 GetViewPixelOffset() {
    return {TruncToInt32(Cw() * ViewSettings.nOriginX), TruncToInt32(Ch() * ViewSettings.nOriginY)};
}

POINT32 GridPtToClientPt(POINT32 g) {
    POINT32 o = GetViewPixelOffset();
    return {TruncToInt32(g.x * Cw() - o.x), TruncToInt32(g.y * Ch() - o.y)};
}

POINT32 ChartPtToClientPt(POINT32 c) {
    POINT32 o = GetViewPixelOffset();
    return {TruncToInt32(c.x * Cw() - o.x + Cw() / 2), TruncToInt32(c.y * Ch() - o.y + Ch() / 2)};
}

POINT32 BackstitchPtToClientPt(POINT32 b) {
    POINT32 o = GetViewPixelOffset();
    return {TruncToInt32(b.x * Cw() / 2 - o.x), TruncToInt32(b.y * Ch() / 2 - o.y)};
}

bool ClientPtToChartPt(const TWCHEADER* h, POINT32 client, POINT32* c) {
    c->x = TruncToInt32((client.x - 1.0) / Cw() + ViewSettings.nOriginX);
    c->y = TruncToInt32((client.y - 1.0) / Ch() + ViewSettings.nOriginY);
    return InClient(client) && c->x >= 0 && c->y >= 0 && c->x < W(h) && c->y < H(h);
}

bool ClientPtToGridPt(const TWCHEADER* h, POINT32 client, POINT32* g) {
    POINT32 o = GetViewPixelOffset();
    g->x = TruncToInt32((static_cast<double>(o.x) + client.x + Cw() / 2) / Cw());
    g->y = TruncToInt32((static_cast<double>(o.y) + client.y + Ch() / 2) / Ch());
    return InClient(client) && g->x >= 0 && g->y >= 0 && g->x <= W(h) && g->y <= H(h);
}

bool ClientPtToBackstitchPt(const TWCHEADER* h, POINT32 client, POINT32* b) {
    POINT32 o = GetViewPixelOffset();
    b->x = TruncToInt32((2.0 * o.x + 2.0 * client.x + Cw() / 2) / Cw());
    b->y = TruncToInt32((2.0 * o.y + 2.0 * client.y + Ch() / 2) / Ch());
    return InClient(client) && b->x >= 0 && b->y >= 0 && b->x <= 2 * W(h) && b->y <= 2 * H(h);
}

POINT32 GridPtToBackstitchPt(POINT32 g) {
    return {Sat(2 * std::int64_t{g.x}), Sat(2 * std::int64_t{g.y})};
}

POINT32 ChartPtToBackstitchPt(POINT32 c) {
    return {Sat(2 * std::int64_t{c.x} + 1), Sat(2 * std::int64_t{c.y} + 1)};
}

bool twClientPtToHalfstitchPt(const TWCHEADER* h, POINT32 client, POINT32* chartPt, int* part, int tool) {
    bool inside = ClientPtToChartPt(h, client, chartPt);
    double px = std::fmod(client.x - 1.0, Cw());
    double py = std::fmod(client.y - 1.0, Ch());
    if (px < 0) px += Cw();
    if (py < 0) py += Ch();
    switch (tool) {
    case 7022:
    case 7024: {
        bool right = px >= Cw() / 2;
        bool lower = py >= Ch() / 2;
        *part = lower ? (right ? 2 : 3) : (right ? 1 : 0);
        return inside;
    }
    case 7023: {
        std::int32_t t = TruncToInt32(py * 100 / Ch());
        std::int32_t u = TruncToInt32(px * 100 / Cw());
        if (t < u)
            *part = 100 - t < u ? 2 : 1;
        else
            *part = 100 - t < u ? 3 : 0;
        return inside;
    }
    default:
        MB_Error(kErrHalfstitchTool);
        *part = 0;
        return false;
    }
}

void ChartPtToClientRect(POINT32 c, BORD* client) {
    POINT32 a = GridPtToClientPt(c);
    POINT32 b = GridPtToClientPt({Sat(std::int64_t{c.x} + 1), Sat(std::int64_t{c.y} + 1)});
    *client = {a.x, a.y, b.x, b.y};
    ClipToWindow(client);
}

void GridRectToClientRectNoClip(const BORD& g, BORD* client) {
    POINT32 a = GridPtToClientPt({g.left, g.top});
    POINT32 b = GridPtToClientPt({g.right, g.bottom});
    *client = {a.x, a.y, b.x, b.y};
}
void GridRectToClientRect(const BORD& g, BORD* client) {
    GridRectToClientRectNoClip(g, client);
    ClipToWindow(client);
}

void BackstitchRectToClientRectNoClip(const BORD& b, BORD* client) {
    POINT32 p = BackstitchPtToClientPt({b.left, b.top});
    POINT32 q = BackstitchPtToClientPt({b.right, b.bottom});
    *client = {p.x, p.y, q.x, q.y};
}
void BackstitchRectToClientRect(const BORD& b, BORD* client) {
    BackstitchRectToClientRectNoClip(b, client);
    ClipToWindow(client);
}

void ClientRectToChartRect(const TWCHEADER* h, const BORD& client, BORD* c) {
    POINT32 a, b;
    ClientPtToChartPt(h, {client.left, client.top}, &a);
    ClientPtToChartPt(h, {client.right, client.bottom}, &b);
    *c = {a.x, a.y, b.x, b.y};
    ClipChartRect(h, c);
}

void ClientRectToGridRect(const TWCHEADER* h, const BORD& client, BORD* g) {
    POINT32 a, b;
    ClientPtToGridPt(h, {client.left, client.top}, &a);
    ClientPtToGridPt(h, {client.right, client.bottom}, &b);
    *g = {a.x, a.y, b.x, b.y};
    ClipGridRect(h, g);
}

void ClientRectToBackstitchRect(const TWCHEADER* h, const BORD& client, BORD* b) {
    POINT32 p, q;
    ClientPtToBackstitchPt(h, {client.left, client.top}, &p);
    ClientPtToBackstitchPt(h, {client.right, client.bottom}, &q);
    *b = {p.x, p.y, q.x, q.y};
    ClipBackstitchRect(h, b);
}

namespace {
std::int64_t FloorHalf(std::int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}
} // namespace

void BackstitchRectToGridRect(const TWCHEADER* h, const BORD& b, BORD* g) {
    *g = {Sat(FloorHalf(b.left)), Sat(FloorHalf(b.top)), Sat(FloorHalf(std::int64_t{b.right} + 1)),
          Sat(FloorHalf(std::int64_t{b.bottom} + 1))};
    ClipGridRect(h, g);
}

void BackstitchBordToChartBord(const TWCHEADER* h, const BORD& b, BORD* c) {
    // Cell x has its centre at 2x + 1.
    *c = {Sat(FloorHalf(b.left)), Sat(FloorHalf(b.top)), Sat(FloorHalf(std::int64_t{b.right} - 1)),
          Sat(FloorHalf(std::int64_t{b.bottom} - 1))};
    bool empty = c->right < c->left || c->bottom < c->top;
    ClipChartBord(h, c);
    if (empty || W(h) == 0 || H(h) == 0) c->right = c->left - 1;
}

void ClipChartRect(const TWCHEADER* h, BORD* r) {
    ClampBord(r, W(h) - 1, H(h) - 1);
}
void ClipChartBord(const TWCHEADER* h, BORD* r) {
    ClipChartRect(h, r);
}
void ClipGridRect(const TWCHEADER* h, BORD* r) {
    ClampBord(r, W(h), H(h));
}
void ClipBackstitchRect(const TWCHEADER* h, BORD* r) {
    ClampBord(r, 2 * W(h), 2 * H(h));
}
void ClipPtToRect(POINT32* p, const BORD& r) {
    p->x = std::clamp(p->x, std::min(r.left, r.right), std::max(r.left, r.right));
    p->y = std::clamp(p->y, std::min(r.top, r.bottom), std::max(r.top, r.bottom));
}

void GetVisibleChartRect(const TWCHEADER* h, BORD* r) {
    POINT32 o = GetViewPixelOffset();
    // The cell holding the window's last pixel.
    std::int32_t right = TruncToInt32(std::floor((static_cast<double>(o.x) + ChartWindow.width - 1) / Cw()));
    std::int32_t bottom =
        TruncToInt32(std::floor((static_cast<double>(o.y) + ChartWindow.height - 1) / Ch()));
    r->left = ClampTo(ViewSettings.nOriginX, 0, W(h) - 1);
    r->top = ClampTo(ViewSettings.nOriginY, 0, H(h) - 1);
    r->right = ClampTo(right, r->left, W(h) - 1);
    r->bottom = ClampTo(bottom, r->top, H(h) - 1);
}

void GetVisibleGridRect(const TWCHEADER* h, BORD* r) {
    GetVisibleChartRect(h, r);
    r->right = Sat(std::int64_t{r->right} + 1);
    r->bottom = Sat(std::int64_t{r->bottom} + 1);
    ClipGridRect(h, r);
}

void GetVisibleBackstitchRect(const TWCHEADER* h, BORD* r) {
    GetVisibleGridRect(h, r);
    *r = {Sat(2 * std::int64_t{r->left}), Sat(2 * std::int64_t{r->top}), Sat(2 * std::int64_t{r->right}),
          Sat(2 * std::int64_t{r->bottom})};
}

void ClipChartRectToScreen(const TWCHEADER* h, BORD* r) {
    BORD v;
    GetVisibleChartRect(h, &v);
    ClipChartRect(h, r);
    Intersect(r, v);
}
void ClipGridRectToScreen(const TWCHEADER* h, BORD* r) {
    BORD v;
    GetVisibleGridRect(h, &v);
    ClipGridRect(h, r);
    Intersect(r, v);
}
void ClipBackstitchRectToScreen(const TWCHEADER* h, BORD* r) {
    BORD v;
    GetVisibleBackstitchRect(h, &v);
    ClipBackstitchRect(h, r);
    Intersect(r, v);
}

POINT32 ChartPtToUserChartPt(const TWCHEADER* h, POINT32 c) {
    return ToUser(h, c, W(h) - 1, H(h) - 1, 1);
}
POINT32 GridPtToUserGridPt(const TWCHEADER* h, POINT32 g) {
    return ToUser(h, g, W(h), H(h), 1);
}
POINT32 UserChartPtToChartPt(const TWCHEADER* h, POINT32 u) {
    return FromUser(h, u, W(h) - 1, H(h) - 1, 1);
}
POINT32 UserGridPtToGridPt(const TWCHEADER* h, POINT32 u) {
    return FromUser(h, u, W(h), H(h), 1);
}
POINT32 BsPtToUserBsPt(const TWCHEADER* h, POINT32 b) {
    return ToUser(h, b, 2 * W(h), 2 * H(h), 2);
}
POINT32 UserBsPtToBsPt(const TWCHEADER* h, POINT32 u) {
    return FromUser(h, u, 2 * W(h), 2 * H(h), 2);
}

void BsRectToUserBsRect(const TWCHEADER* h, const BORD& b, BORD* u) {
    POINT32 p = BsPtToUserBsPt(h, {b.left, b.top});
    POINT32 q = BsPtToUserBsPt(h, {b.right, b.bottom});
    *u = {p.x, p.y, q.x, q.y};
    Order(u);
}

void UserGridRectToGridRect(const TWCHEADER* h, const BORD& u, BORD* g) {
    POINT32 p = UserGridPtToGridPt(h, {u.left, u.top});
    POINT32 q = UserGridPtToGridPt(h, {u.right, u.bottom});
    *g = {p.x, p.y, q.x, q.y};
    Order(g);
}
