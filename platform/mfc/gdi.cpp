/*
 * Emulates GDI drawing over Qt. System colours and metrics are fixed values. Pens, brushes, fonts,
 * bitmaps and regions only hold their settings, and CDC draws with them through a QPainter that it
 * opens on a widget or on a selected bitmap's QImage. Selecting a pen, brush or font only stores
 * the pointer; selecting a bitmap ends the painter and begins a new one on that bitmap. Drawing
 * calls on a DC without a painter return FALSE or do nothing. CPaintDC and CWindowDC paint the
 * widget directly, while CClientDC, outside a paint, draws into a transparent image that its
 * destructor hands to the window's bridge as an overlay.
 */
#include "mfc/gdi.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <limits>

#include "mfc/internal/wnd_bridge.h"
#include "mfc/resources.h"
#include "mfc/wnd.h"
#include "win32/muldiv.h"

namespace {

// Right and bottom are exclusive, and an inverted side clamps to 0: (10, 10, 5, 20) gives a
// 0-by-10 rectangle at (10, 10).
QRect ToQRect(int l, int t, int r, int b) { return QRect(l, t, std::max(0, r - l), std::max(0, b - t)); }

// The one resolution the layer reports, also used to turn point sizes into pixels.
constexpr int kDpi = 96;

}  // namespace

// Fixed colours stand in for the system palette; any other index is black.
COLORREF GetSysColor(int index) {
  switch (index) {
    case COLOR_BTNFACE:
      return RGB(0xF0, 0xF0, 0xF0);
    case COLOR_WINDOW:
    case COLOR_HIGHLIGHTTEXT:
      return RGB(0xFF, 0xFF, 0xFF);
    case COLOR_HIGHLIGHT:
      return RGB(0x00, 0x78, 0xD7);
    case COLOR_GRAYTEXT:
      return RGB(0x6D, 0x6D, 0x6D);
    default:
      return RGB(0, 0, 0);
  }
}

// With no primary screen the screen size is 0; the unlisted metrics are 0 too.
int GetSystemMetrics(int index) {
  QScreen* screen = QGuiApplication::primaryScreen();
  switch (index) {
    case SM_CXSCREEN:
      return screen ? screen->geometry().width() : 0;
    case SM_CYSCREEN:
      return screen ? screen->geometry().height() : 0;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXVSCROLL:
      return 17;
    case SM_CXICON:
    case SM_CYICON:
      return 32;
    default:
      return 0;
  }
}

BOOL CGdiObject::DeleteObject() {
  Reset();
  return TRUE;
}

BOOL CPen::CreatePen(int s, int w, COLORREF c) {
  style = s;
  // A pen width of 0 or less draws one pixel wide.
  width = std::max(1, w);
  color = c;
  created = true;
  return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF c) {
  color = c;
  hollow = false;
  created = true;
  return TRUE;
}

// log_ keeps the request unchanged for GetLogFont, whatever Qt makes of it.
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
  if (lf == nullptr) return FALSE;
  log_ = *lf;
  QFont font;
  size_t len = 0;
  while (len < LF_FACESIZE && lf->lfFaceName[len] != 0) ++len;
  // Face names go to fontconfig, which substitutes the nearest installed one.
  if (len > 0) font.setFamily(tlx::mfc::FromWide(lf->lfFaceName, static_cast<qsizetype>(len)));
  // A negative height is the character height in pixels, and a height of 0 keeps Qt's default
  // size.
  if (lf->lfHeight < 0) {
    font.setPixelSize(-lf->lfHeight);
  } else if (lf->lfHeight > 0) {
    // A cell height: scale the character height so ascent + descent fit.
    font.setPixelSize(lf->lfHeight);
    int cell = QFontMetrics(font).height();
    // For lfHeight 20 and a cell height at 20 px of 24, the size becomes 20 * 20 / 24 = 16 px,
    // with integer division and at least 1.
    if (cell > 0) font.setPixelSize(std::max(1, lf->lfHeight * lf->lfHeight / cell));
  }
  // A weight of 0 keeps Qt's default weight, and other weights are clamped to 1..1000.
  if (lf->lfWeight > 0) font.setWeight(QFont::Weight(std::clamp<int>(lf->lfWeight, 1, 1000)));
  font.setItalic(lf->lfItalic != 0);
  font.setUnderline(lf->lfUnderline != 0);
  font.setStrikeOut(lf->lfStrikeOut != 0);
  font.setStyleStrategy(lf->lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferAntialias);
  font_ = font;
  created = true;
  return TRUE;
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lf, CDC* /*dc*/) {
  if (lf == nullptr) return FALSE;
  LOGFONT pixels = *lf;
  // lfHeight is in tenths of a point: 90 gives MulDiv(90, 96, 720) = 12. It is stored negative, so
  // the result is a character height in pixels.
  pixels.lfHeight = -std::abs(MulDiv(lf->lfHeight, kDpi, 720));
  return CreateFontIndirect(&pixels);
}

BOOL CFont::CreatePointFont(int pointSize, const WCHAR* faceName, CDC* dc) {
  LOGFONT lf{};
  lf.lfHeight = pointSize;
  lf.lfWeight = FW_NORMAL;
  // lf is zeroed, so copying at most LF_FACESIZE - 1 characters keeps the name terminated; a null
  // faceName leaves it empty and keeps Qt's default family.
  for (int i = 0; faceName != nullptr && i < LF_FACESIZE - 1 && faceName[i] != 0; ++i) lf.lfFaceName[i] = faceName[i];
  return CreatePointFontIndirect(&lf, dc);
}

int CFont::GetLogFont(LOGFONT* lf) const {
  // Before any successful creation there is nothing to report, and 0 is returned.
  if (lf == nullptr || !created) return 0;
  *lf = log_;
  return sizeof(LOGFONT);
}

BOOL CBitmap::LoadBitmap(UINT id) {
  QImage image;
  if (!tlx::mfc::LoadResourceImage(id, &image)) return FALSE;
  return Attach(image);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* /*dc*/, int width, int height) {
  if (width <= 0 || height <= 0) return FALSE;
  // A bitmap too large to allocate comes back null and fails the call; otherwise it starts black.
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return FALSE;
  image.fill(Qt::black);
  return Attach(image);
}

BOOL CBitmap::Attach(const QImage& image) {
  if (image.isNull()) return FALSE;
  // Every attached image ends up in one of two 32-bit formats: premultiplied when it has alpha,
  // RGB32 otherwise.
  image_ = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
  created = true;
  return TRUE;
}

BOOL CImage::Load(const void* data, size_t size) {
  // The old image goes first, so a failed load leaves the image empty rather than unchanged.
  Destroy();
  // fromData takes an int length, so larger buffers are refused before the cast.
  if (data == nullptr || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) return FALSE;
  // Qt's image reader bounds what one decode may allocate.
  QImage image = QImage::fromData(static_cast<const uchar*>(data), static_cast<int>(size));
  // A buffer that does not decode gives a null image, which Attach refuses.
  return bitmap_.Attach(image);
}

void CImage::Destroy() { bitmap_.DeleteObject(); }

BOOL CImage::BitBlt(HDC dc, int x, int y, DWORD rop) {
  CDC* target = CDC::FromHandle(dc);
  if (target == nullptr || IsNull()) return FALSE;
  CDC memory;
  // CreateCompatibleDC does nothing here. Selecting the bitmap on the next line is what gives the
  // memory DC a source image, and its painter ends when memory goes out of scope.
  memory.CreateCompatibleDC(target);
  memory.SelectObject(&bitmap_);
  return target->BitBlt(x, y, GetWidth(), GetHeight(), &memory, 0, 0, rop);
}

// The fields are type 0, width, height, bytes per line, one plane, bits per pixel, and no bits
// pointer.
int CBitmap::GetBitmap(BITMAP* bm) const {
  if (bm == nullptr || !created) return 0;
  *bm = BITMAP{0, image_.width(), image_.height(), static_cast<LONG>(image_.bytesPerLine()), 1,
               static_cast<WORD>(image_.depth()), nullptr};
  return sizeof(BITMAP);
}

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) {
  path_ = QPainterPath();
  path_.addRect(ToQRect(l, t, r, b));
  created = true;
  return TRUE;
}

BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int ellipseWidth, int ellipseHeight) {
  path_ = QPainterPath();
  // Qt takes corner radii, which are half the ellipse sizes given here.
  path_.addRoundedRect(ToQRect(l, t, r, b), ellipseWidth / 2.0, ellipseHeight / 2.0);
  created = true;
  return TRUE;
}

// A pixel is inside when its centre is: a region from 0 to 10 contains x 9 but not x 10, as the
// right edge is exclusive.
BOOL CRgn::PtInRegion(int x, int y) const { return path_.contains(QPointF(x + 0.5, y + 0.5)) ? TRUE : FALSE; }

// The stock objects are made on first use, shared by every caller and never freed. Only NULL_BRUSH
// and DEFAULT_GUI_FONT exist; any other index gives null.
CGdiObject* GetStockObject(int index) {
  static CBrush* nullBrush = [] {
    auto* brush = new CBrush();
    brush->hollow = true;
    brush->created = true;
    return brush;
  }();
  static CFont* guiFont = [] {
    auto* font = new CFont();
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    font->CreateFontIndirect(&lf);
    return font;
  }();
  switch (index) {
    case NULL_BRUSH:
      return nullBrush;
    case DEFAULT_GUI_FONT:
      return guiFont;
    default:
      return nullptr;
  }
}

// The handle is the object's own address, so an HDC leads back to its CDC.
CDC::CDC() { m_hDC = reinterpret_cast<HDC>(this); }

CDC::~CDC() { End(); }

void CDC::Begin(QPaintDevice* device) {
  // A DC holds one painter at a time, so beginning again ends the previous one first.
  End();
  painter_ = std::make_unique<QPainter>(device);
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
}

void CDC::End() {
  if (painter_) painter_->end();
  painter_.reset();
}

// There is no device to match; the DC gets its painter only when a bitmap is selected.
BOOL CDC::CreateCompatibleDC(CDC* /*dc*/) { return TRUE; }

BOOL CDC::DeleteDC() {
  End();
  // Only the pointer is dropped; the bitmap belongs to whoever selected it.
  bitmap_ = nullptr;
  return TRUE;
}

// The DC owns none of the objects it selects; each Select returns the previous pointer for
// restoring.
CPen* CDC::SelectObject(CPen* pen) {
  CPen* old = pen_;
  pen_ = pen;
  return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
  CBrush* old = brush_;
  brush_ = brush;
  return old;
}

CFont* CDC::SelectObject(CFont* font) {
  CFont* old = font_;
  font_ = font;
  return old;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* old = bitmap_;
  // The painter on the old image ends before the swap. A null or uncreated bitmap leaves the DC
  // with no painter.
  End();
  bitmap_ = bitmap;
  if (bitmap_ != nullptr && bitmap_->created) Begin(&bitmap_->image());
  return old;
}

CGdiObject* CDC::SelectStockObject(int index) {
  CGdiObject* object = GetStockObject(index);
  if (object == nullptr) return nullptr;
  // Stock objects are only brushes or fonts, so the kind picks the overload.
  if (object->kind() == CGdiObject::Kind::kBrush) return SelectObject(static_cast<CBrush*>(object));
  if (object->kind() == CGdiObject::Kind::kFont) return SelectObject(static_cast<CFont*>(object));
  return nullptr;
}

COLORREF CDC::SetTextColor(COLORREF color) { return std::exchange(textColor_, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return std::exchange(bkColor_, color); }
int CDC::SetBkMode(int mode) { return std::exchange(bkMode_, mode); }

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  if (!painter_ || rect == nullptr || brush == nullptr || brush->hollow) return;
  painter_->fillRect(ToQRect(rect->left, rect->top, rect->right, rect->bottom), ToQColor(brush->color));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (rect == nullptr) return;
  FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  // The background colour changes even when there is no painter to fill with.
  SetBkColor(color);
  if (!painter_) return;
  painter_->fillRect(QRect(x, y, std::max(0, cx), std::max(0, cy)), ToQColor(color));
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
  // A rectangle narrower or lower than one pixel draws nothing and fails.
  if (!painter_ || r - l < 1 || b - t < 1) return FALSE;
  // The brush fills the inside, the pen draws the outline inside the edges.
  if (brush_ == nullptr || !brush_->hollow) {
    // With no brush selected, the fill is white; with no pen, the outline is black. The outline is
    // always one pixel wide.
    painter_->fillRect(ToQRect(l, t, r, b), ToQColor(brush_ ? brush_->color : RGB(0xFF, 0xFF, 0xFF)));
  }
  if (pen_ == nullptr || pen_->style != PS_NULL) {
    painter_->setPen(QPen(ToQColor(pen_ ? pen_->color : 0), 1));
    painter_->setBrush(Qt::NoBrush);
    // The outline stays inside the right and bottom edges: for l 0 and r 10 it covers x 0 to 9.
    painter_->drawRect(QRect(l, t, r - l - 1, b - t - 1));
  }
  return TRUE;
}

CPoint CDC::MoveTo(int x, int y) { return std::exchange(pos_, CPoint(x, y)); }

BOOL CDC::LineTo(int x, int y) {
  if (!painter_) return FALSE;
  // The end point is not drawn.
  if (pen_ == nullptr || pen_->style != PS_NULL) {
    painter_->setPen(QPen(ToQColor(pen_ ? pen_->color : 0), pen_ ? pen_->width : 1));
    QPoint from(pos_.x, pos_.y);
    QPoint to(x, y);
    // step is the sign of each delta, so drawing to `to - step` leaves out the end point: from (0,
    // 0) to (5, 0) draws x 0 to 4. Equal points draw nothing.
    QPoint step((to.x() > from.x()) - (to.x() < from.x()), (to.y() > from.y()) - (to.y() < from.y()));
    if (from != to) painter_->drawLine(from, to - step);
  }
  // The current position moves even when a null pen draws nothing.
  pos_ = CPoint(x, y);
  return TRUE;
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
  if (!painter_ || region == nullptr || brush == nullptr || brush->hollow) return FALSE;
  painter_->fillPath(region->path(), ToQColor(brush->color));
  return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
  if (!painter_ || region == nullptr || brush == nullptr || brush->hollow) return FALSE;
  // The frame is the region less the region shrunk by the frame's thickness.
  QRectF bounds = region->path().boundingRect();
  QTransform shrink;
  // The copy is scaled about the centre: for 100 by 50 bounds with width and height 2, the factors
  // are 96/100 and 46/50. A region too thin for that scales to nothing, so the whole region is
  // filled.
  if (bounds.width() > 2 * width && bounds.height() > 2 * height) {
    shrink.translate(bounds.center().x(), bounds.center().y());
    shrink.scale((bounds.width() - 2 * width) / bounds.width(), (bounds.height() - 2 * height) / bounds.height());
    shrink.translate(-bounds.center().x(), -bounds.center().y());
  } else {
    shrink.scale(0, 0);
  }
  QPainterPath frame = region->path().subtracted(shrink.map(region->path()));
  painter_->fillPath(frame, ToQColor(brush->color));
  return TRUE;
}

int CDC::ExcludeClipRect(int l, int t, int r, int b) {
  if (!painter_) return 0;
  // Without clipping, exclusion starts from the whole device.
  QRegion current = painter_->hasClipping() ? painter_->clipRegion()
                                            : QRegion(0, 0, painter_->device()->width(), painter_->device()->height());
  painter_->setClipRegion(current.subtracted(QRegion(ToQRect(l, t, r, b))));
  return 1;
}

int CDC::IntersectClipRect(int l, int t, int r, int b) {
  if (!painter_) return 0;
  // The first clip rectangle replaces "no clipping", and later ones narrow it.
  painter_->setClipRect(ToQRect(l, t, r, b), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  return 1;
}

QImage* CDC::SourceImage() const {
  // Only a DC with a created bitmap selected can be a blit source.
  return bitmap_ != nullptr && bitmap_->created ? &bitmap_->image() : nullptr;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
  // The raster operation is ignored in both blits; the source is drawn with the painter's
  // composition, so alpha blends.
  return StretchBlt(x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                     int srcHeight, DWORD /*rop*/) {
  QImage* image = src == nullptr ? nullptr : src->SourceImage();
  if (!painter_ || image == nullptr) return FALSE;
  painter_->drawImage(QRect(x, y, width, height), *image, QRect(srcX, srcY, srcWidth, srcHeight));
  return TRUE;
}

BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                         int srcHeight, UINT transparent) {
  QImage* image = src == nullptr ? nullptr : src->SourceImage();
  if (!painter_ || image == nullptr) return FALSE;
  // Pixels whose RGB equals the key, whatever their alpha, are made fully transparent, and the
  // part is then stretched to the target rectangle.
  QImage part = image->copy(srcX, srcY, srcWidth, srcHeight).convertToFormat(QImage::Format_ARGB32);
  QRgb key = ToQColor(transparent).rgb();
  for (int row = 0; row < part.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
    for (int col = 0; col < part.width(); ++col) {
      if ((line[col] & 0xFFFFFF) == (key & 0xFFFFFF)) line[col] = 0;
    }
  }
  painter_->drawImage(QRect(x, y, width, height), part);
  return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, const QImage& icon) {
  if (!painter_ || icon.isNull()) return FALSE;
  // An icon is always drawn at 32 by 32, whatever its own size.
  painter_->drawImage(QRect(x, y, 32, 32), icon);
  return TRUE;
}

QFont CDC::CurrentQFont() const {
  // With no font selected, the text uses the stock GUI font, 12 px.
  CFont* font = font_ != nullptr ? font_ : static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT));
  return font->qfont();
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
  if (!painter_) return FALSE;
  QFont font = CurrentQFont();
  QFontMetrics metrics(font);
  // y is the top of the text: the box spans the font's full height, and the baseline sits at y +
  // ascent.
  QRect box(x, y, metrics.horizontalAdvance(text.qstring()), metrics.height());
  if (bkMode_ == OPAQUE) painter_->fillRect(box, ToQColor(bkColor_));
  painter_->setFont(font);
  painter_->setPen(ToQColor(textColor_));
  painter_->drawText(QPoint(x, y + metrics.ascent()), text.qstring());
  return TRUE;
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
  if (rect == nullptr) return 0;
  QFont font = CurrentQFont();
  QFontMetrics metrics(font);
  QRect box = ToQRect(rect->left, rect->top, rect->right, rect->bottom);
  QString shown = text.qstring();
  bool single = (format & DT_SINGLELINE) != 0;
  // The ellipsis is applied before layout, against the box's width.
  if (format & DT_END_ELLIPSIS) shown = metrics.elidedText(shown, Qt::ElideRight, box.width());
  int flags = single ? Qt::TextSingleLine : ((format & DT_WORDBREAK) ? Qt::TextWordWrap : 0);
  if (format & DT_CENTER) {
    flags |= Qt::AlignHCenter;
  } else if (format & DT_RIGHT) {
    flags |= Qt::AlignRight;
  } else {
    flags |= Qt::AlignLeft;
  }
  // Vertical centring and bottom alignment hold only for single-line text; all other text is
  // top-aligned.
  if (single && (format & DT_VCENTER)) {
    flags |= Qt::AlignVCenter;
  } else if (single && (format & DT_BOTTOM)) {
    flags |= Qt::AlignBottom;
  } else {
    flags |= Qt::AlignTop;
  }
  // An empty box is replaced by a very large one for measuring, so the text is measured
  // unconstrained.
  QRect needed = metrics.boundingRect(box.isEmpty() ? QRect(box.topLeft(), QSize(INT_MAX / 2, INT_MAX / 2)) : box,
                                      flags, shown);
  // Measuring needs no painter: only right and bottom change, and the height is returned.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + needed.width();
    rect->bottom = rect->top + needed.height();
    return needed.height();
  }
  if (!painter_) return 0;
  // The clip, font and pen set here are restored afterwards and do not carry over to later calls.
  painter_->save();
  painter_->setClipRect(box, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  // The opaque background covers only the text's extent within the box.
  if (bkMode_ == OPAQUE) painter_->fillRect(needed.intersected(box), ToQColor(bkColor_));
  painter_->setFont(font);
  painter_->setPen(ToQColor(textColor_));
  painter_->drawText(box, flags, shown);
  painter_->restore();
  return needed.height();
}

CSize CDC::GetTextExtent(const CString& text) const {
  QFontMetrics metrics(CurrentQFont());
  return CSize(metrics.horizontalAdvance(text.qstring()), metrics.height());
}

// Both axes report 96 dpi, and every other capability is 0.
int CDC::GetDeviceCaps(int index) const { return index == LOGPIXELSX || index == LOGPIXELSY ? kDpi : 0; }

namespace {

// The client area's size and where it starts inside the widget.
QRect ClientArea(CWnd* wnd) {
  CRect client;
  wnd->GetClientRect(&client);
  // The client area may start inside the widget, at the origin the window reports.
  POINT origin = wnd->ClientOrigin();
  return QRect(origin.x, origin.y, client.Width(), client.Height());
}

}  // namespace

void CDC::BeginOnClient(CWnd* wnd) {
  QRect area = ClientArea(wnd);
  Begin(wnd->GetWidget());
  // After the shift and clip, drawing uses client coordinates and cannot leave the client area.
  painter()->translate(area.topLeft());
  painter()->setClipRect(QRect(QPoint(0, 0), area.size()));
}

CPaintDC::CPaintDC(CWnd* wnd) {
  // Without a window or widget the painter never begins, so every draw fails quietly.
  if (wnd != nullptr && wnd->GetWidget() != nullptr) BeginOnClient(wnd);
}

CPaintDC::~CPaintDC() { End(); }

CClientDC::CClientDC(CWnd* wnd) {
  if (wnd == nullptr || wnd->GetWidget() == nullptr) return;
  WndBridge* bridge = WndBridge::Of(wnd->GetWidget());
  // While the widget is painting, or has no bridge, drawing goes to the widget directly. Otherwise
  // it goes to a transparent image the size of the client area.
  if (bridge == nullptr || bridge->Painting()) {
    BeginOnClient(wnd);
    return;
  }
  // Only the handle is kept; the destructor looks the window up again from it.
  hwnd_ = wnd->m_hWnd;
  drawn_ = QImage(ClientArea(wnd).size(), QImage::Format_ARGB32_Premultiplied);
  drawn_.fill(Qt::transparent);
  Begin(&drawn_);
}

CClientDC::~CClientDC() {
  // The painter must end before the image is handed over.
  End();
  if (hwnd_ == nullptr) return;
  // The window may have gone, or changed hands, while the DC drew.
  CWnd* wnd = CWnd::FromHandle(hwnd_);
  if (wnd == nullptr || wnd->GetWidget() == nullptr) return;
  if (WndBridge* bridge = WndBridge::Of(wnd->GetWidget())) {
    // The image is added as an overlay, and update schedules the repaint that shows it.
    bridge->AddOverlay(drawn_);
    wnd->GetWidget()->update();
  }
}

// Window coordinates: a band kept off the screen lies beyond the widget.
CWindowDC::CWindowDC(CWnd* wnd) {
  if (wnd == nullptr || wnd->GetWidget() == nullptr) return;
  Begin(wnd->GetWidget());
  // With an OffscreenBand of 4, window point (4, 4) lands on widget point (0, 0).
  painter()->translate(-wnd->OffscreenBand(), -wnd->OffscreenBand());
}

CWindowDC::~CWindowDC() { End(); }
