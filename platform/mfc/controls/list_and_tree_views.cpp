/*
 * Backs report-form list views and tree views with Qt tree widgets and turns the widgets' signals
 * into the notifications a parent window expects. A list row is a top-level item, so an item index
 * is its position among them, and columns come from the header item, whose alignment later cells
 * copy. The program's own changes mostly run under a signal blocker, and the handlers that could
 * misread them check signalsBlocked, so those changes send nothing. A list item's check state
 * lives in the check-state role while the check-box style is on and in a private role otherwise. A
 * tree item's handle is its pointer.
 */
#include "mfc/controls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "mfc/controls/control_widget.h"
#include "mfc/internal/control_classes.h"
#include "mfc/keys.h"

using namespace tlx::mfc;

// List views, in report form.

namespace {

// A list view's tree widget, which also tells its owner about keys and
// about clicks outside its items.
class ListViewWidget : public QTreeWidget {
 public:
  using QTreeWidget::QTreeWidget;

 protected:
  // The hit test runs before the base handler, on the list as the click found it. itemClicked
  // covers clicks on items only, so a left release over no item sends NM_CLICK here, with item -1.
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool outside = event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) == nullptr;
    QTreeWidget::mouseReleaseEvent(event);
    CWnd* self = outside ? Owner(this) : nullptr;
    if (self == nullptr) return;
    NMITEMACTIVATE click{};
    click.iItem = -1;
    self->NotifyParent(&click.hdr, NM_CLICK);
  }
  // LVN_KEYDOWN reaches the parent before the tree acts on the key; if the parent destroyed the
  // control in reply, its handle is no longer a window and the key goes no further.
  void keyPressEvent(QKeyEvent* event) override {
    if (CWnd* self = Owner(this)) {
      NMLVKEYDOWN key{};
      key.wVKey = static_cast<WORD>(VirtualKey(*event));
      HWND h = self->m_hWnd;
      self->NotifyParent(&key.hdr, LVN_KEYDOWN);
      if (!IsWindow(h)) return;
    }
    QTreeWidget::keyPressEvent(event);
  }
};

// Reports a state change of one row as LVN_ITEMCHANGED; a widget with no owning window sends
// nothing.
void NotifyItemChanged(QTreeWidget* tree, int row, UINT newState, UINT oldState) {
  CWnd* self = Owner(tree);
  if (self == nullptr) return;
  NMLISTVIEW change{};
  change.iItem = row;
  change.uChanged = LVIF_STATE;
  change.uNewState = newState;
  change.uOldState = oldState;
  self->NotifyParent(&change.hdr, LVN_ITEMCHANGED);
}

// The check box of a list item in the state-image bits: 1 clear, 2 checked.
UINT CheckStateBits(Qt::CheckState state) { return (state == Qt::Checked ? 2u : 1u) << 12; }

// Where an item keeps its check state while the list has no check boxes.
constexpr int kUndrawnCheckRole = Qt::UserRole + 1;

}  // namespace

// A flat list: no branch decorations at the root, and no columns until InsertColumn adds them.
QWidget* CListCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT& cs) {
  auto* tree = new ListViewWidget(parent);
  tree->setRootIsDecorated(false);
  tree->setColumnCount(0);
  tree->setHeaderHidden((cs.style & LVS_NOCOLUMNHEADER) != 0);
  tree->setSelectionMode((cs.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
  // An item's row is its index among the top-level items.
  auto row = [tree](QTreeWidgetItem* item) { return tree->indexOfTopLevelItem(item); };
  QObject::connect(tree, &QTreeWidget::itemClicked, tree, [tree, row](QTreeWidgetItem* item) {
    CWnd* self = Owner(tree);
    if (self == nullptr) return;
    NMITEMACTIVATE click{};
    click.iItem = row(item);
    self->NotifyParent(&click.hdr, NM_CLICK);
  });
  QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree, [tree, row](QTreeWidgetItem* item) {
    CWnd* self = Owner(tree);
    if (self == nullptr) return;
    NMITEMACTIVATE click{};
    click.iItem = row(item);
    self->NotifyParent(&click.hdr, NM_DBLCLK);
  });
  // Text set by the program is blocked, so a change in column 0 that gets here is taken as the
  // user toggling the box, and the old state is inferred as the opposite. Checking a box sends new
  // bits 2<<12 = 0x2000 and old bits 1<<12 = 0x1000.
  QObject::connect(tree, &QTreeWidget::itemChanged, tree, [tree, row](QTreeWidgetItem* item, int column) {
    if (column != 0 || tree->signalsBlocked()) return;
    Qt::CheckState now = item->checkState(0);
    Qt::CheckState before = now == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    NotifyItemChanged(tree, row(item), CheckStateBits(now), CheckStateBits(before));
  });
  // A change of current item sends two notifications: the old item loses LVIS_SELECTED, then the
  // new one gains it. Only the current item is reported, not the rest of an extended selection.
  QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                   [tree, row](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                     if (tree->signalsBlocked()) return;
                     if (before != nullptr) NotifyItemChanged(tree, row(before), 0, LVIS_SELECTED);
                     if (now != nullptr) NotifyItemChanged(tree, row(now), LVIS_SELECTED, 0);
                   });
  return tree;
}

// Returns the previous extended style; every setting is applied to the existing rows as well as
// stored for later ones.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
  auto* tree = As<QTreeWidget>(m_pWidget);
  DWORD old = std::exchange(m_dwListExStyle, exStyle);
  tree->setSelectionBehavior((exStyle & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                              : QAbstractItemView::SelectItems);
  tree->header()->setSectionsMovable((exStyle & LVS_EX_HEADERDRAGDROP) != 0);
  // A styled item draws its selection only when told how.
  tree->setStyleSheet((exStyle & LVS_EX_GRIDLINES) ? "QTreeView::item { border: 1px solid #d0d0d0; }"
                                                     "QTreeView::item:selected { background: palette(highlight);"
                                                     " color: palette(highlighted-text); }"
                                                   : "");
  // Blocked, so adding or removing boxes is not reported through itemChanged as user toggles.
  QSignalBlocker quiet(tree);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    if (exStyle & LVS_EX_CHECKBOXES) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // Boxes start unchecked only when the style is newly turned on; setting it again keeps the
      // current checks.
      if (!(old & LVS_EX_CHECKBOXES)) item->setCheckState(0, Qt::Unchecked);
    } else {
      // Clearing the check-state role removes the drawn box.
      item->setData(0, Qt::CheckStateRole, QVariant());
    }
  }
  return old;
}

// A negative or past-the-end column appends. setHeaderLabels replaces every title, so the list is
// rebuilt with the new one inserted: titles A, B with column 1 = X become A, X, B. Only
// LVCFMT_CENTER centres; other formats align left, and a negative width keeps the default.
int CListCtrl::InsertColumn(int column, const CString& heading, int format, int width) {
  auto* tree = As<QTreeWidget>(m_pWidget);
  int count = tree->columnCount();
  if (column < 0 || column > count) column = count;
  QTreeWidgetItem* header = tree->headerItem();
  QStringList labels;
  for (int i = 0; i < count; ++i) labels << header->text(i);
  labels.insert(column, heading.qstring());
  tree->setColumnCount(count + 1);
  tree->setHeaderLabels(labels);
  Qt::Alignment align = format == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
  header->setTextAlignment(column, align | Qt::AlignVCenter);
  if (width >= 0) tree->setColumnWidth(column, width);
  return column;
}

// An out-of-range index appends. The first cell copies the first column's alignment, and the block
// keeps setCheckState from reaching itemChanged.
int CListCtrl::InsertItem(int index, const CString& text) {
  auto* tree = As<QTreeWidget>(m_pWidget);
  QSignalBlocker quiet(tree);
  int count = tree->topLevelItemCount();
  if (index < 0 || index > count) index = count;
  auto* item = new QTreeWidgetItem();
  item->setText(0, text.qstring());
  item->setTextAlignment(0, Qt::Alignment(tree->headerItem()->textAlignment(0)));
  if (m_dwListExStyle & LVS_EX_CHECKBOXES) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
  }
  tree->insertTopLevelItem(index, item);
  return index;
}

// FALSE for a missing row or a negative subitem; the block keeps the text change from being
// reported as a check toggle.
BOOL CListCtrl::SetItemText(int item, int subItem, const CString& text) {
  QTreeWidgetItem* row = As<QTreeWidget>(m_pWidget)->topLevelItem(item);
  if (row == nullptr || subItem < 0) return FALSE;
  QSignalBlocker quiet(m_pWidget);
  row->setText(subItem, text.qstring());
  // The column's alignment, which InsertColumn gave its title.
  row->setTextAlignment(subItem, Qt::Alignment(As<QTreeWidget>(m_pWidget)->headerItem()->textAlignment(subItem)));
  return TRUE;
}

// A missing row gives an empty string.
CString CListCtrl::GetItemText(int item, int subItem) const {
  QTreeWidgetItem* row = As<QTreeWidget>(m_pWidget)->topLevelItem(item);
  return row == nullptr ? CString() : CString(row->text(subItem));
}

// Blocked, so clearing sends no LVN_ITEMCHANGED for the lost current item.
BOOL CListCtrl::DeleteAllItems() {
  QSignalBlocker quiet(m_pWidget);
  As<QTreeWidget>(m_pWidget)->clear();
  return TRUE;
}

int CListCtrl::GetItemCount() const { return As<QTreeWidget>(m_pWidget)->topLevelItemCount(); }

// Only the selected bit and the state-image bits are honoured, and nothing is notified. Selecting
// also makes the row current; deselecting leaves the current item as it is.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  auto* tree = As<QTreeWidget>(m_pWidget);
  QTreeWidgetItem* row = tree->topLevelItem(item);
  if (row == nullptr) return FALSE;
  QSignalBlocker quiet(tree);
  if (mask & LVIS_SELECTED) {
    if (state & LVIS_SELECTED) {
      tree->setCurrentItem(row);
    }
    row->setSelected((state & LVIS_SELECTED) != 0);
  }
  if (mask & LVIS_STATEIMAGEMASK) {
    // The state image sits from bit 12 up: 0x2000 >> 12 = 2 is checked, and any other value, such
    // as 0x1000 >> 12 = 1, is unchecked.
    const bool checked = (state >> 12) == 2;
    // Without the check-box style the state is kept but draws no box.
    if (m_dwListExStyle & LVS_EX_CHECKBOXES) {
      row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    } else {
      row->setData(0, kUndrawnCheckRole, checked);
    }
  }
  return TRUE;
}

// Scans the rows after start, so start -1 begins at row 0. With LVNI_SELECTED it returns the next
// selected row, otherwise simply the next row; other flags are ignored, and -1 means none is left.
int CListCtrl::GetNextItem(int start, UINT flags) const {
  auto* tree = As<QTreeWidget>(m_pWidget);
  for (int i = start + 1; i < tree->topLevelItemCount(); ++i) {
    if (!(flags & LVNI_SELECTED) || tree->topLevelItem(i)->isSelected()) return i;
  }
  return -1;
}

// Reads from whichever place SetItemState would write under the current style.
BOOL CListCtrl::GetCheck(int item) const {
  QTreeWidgetItem* row = As<QTreeWidget>(m_pWidget)->topLevelItem(item);
  if (row == nullptr) return FALSE;
  if (!(m_dwListExStyle & LVS_EX_CHECKBOXES)) return row->data(0, kUndrawnCheckRole).toBool() ? TRUE : FALSE;
  return row->checkState(0) == Qt::Checked ? TRUE : FALSE;
}

// State image 2 is checked and 1 is clear.
BOOL CListCtrl::SetCheck(int item, BOOL check) {
  return SetItemState(item, (check ? 2u : 1u) << 12, LVIS_STATEIMAGEMASK);
}

// Stored as a qulonglong in column 0's user role, wide enough for a pointer-sized value to come
// back whole.
BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  QTreeWidgetItem* row = As<QTreeWidget>(m_pWidget)->topLevelItem(item);
  if (row == nullptr) return FALSE;
  row->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(data));
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  QTreeWidgetItem* row = As<QTreeWidget>(m_pWidget)->topLevelItem(item);
  return row == nullptr ? 0 : row->data(0, Qt::UserRole).value<qulonglong>();
}

// Tree views: a HTREEITEM is the item itself.

namespace {
// A handle is valid only while its item lives; clearing the tree deletes every item.
QTreeWidgetItem* Item(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
HTREEITEM Handle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }
}  // namespace

// A single column with its header hidden.
QWidget* CTreeCtrl::CreateWidget(QWidget* parent, const CREATESTRUCT&) {
  auto* tree = new QTreeWidget(parent);
  tree->setHeaderHidden(true);
  QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                   [tree](QTreeWidgetItem* now, QTreeWidgetItem* before) {
                     if (tree->signalsBlocked()) return;
                     CWnd* self = Owner(tree);
                     if (self == nullptr) return;
                     NMTREEVIEW change{};
                     change.action = 1;  // by the mouse or the keyboard
                     change.itemOld.hItem = Handle(before);
                     change.itemNew.hItem = Handle(now);
                     // lParam carries the value SetItemData stored.
                     if (now != nullptr) change.itemNew.lParam = now->data(0, Qt::UserRole).value<qlonglong>();
                     self->NotifyParent(&change.hdr, TVN_SELCHANGED);
                   });
  return tree;
}

// The insert-after handle is ignored, so items always go last. TVI_ROOT or a null parent makes a
// top-level item.
HTREEITEM CTreeCtrl::InsertItem(const CString& text, HTREEITEM parent, HTREEITEM /*after*/) {
  auto* tree = As<QTreeWidget>(m_pWidget);
  auto* item = new QTreeWidgetItem(QStringList(text.qstring()));
  if (parent == TVI_ROOT || parent == nullptr) {
    tree->addTopLevelItem(item);
  } else {
    Item(parent)->addChild(item);
  }
  return Handle(item);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  if (item == nullptr) return FALSE;
  // Kept as a signed 64-bit value and cast back in GetItemData.
  Item(item)->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)));
  return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  return item == nullptr ? 0 : static_cast<DWORD_PTR>(Item(item)->data(0, Qt::UserRole).value<qlonglong>());
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const { return item == nullptr ? CString() : CString(Item(item)->text(0)); }

// Any code other than TVE_EXPAND collapses the item.
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (item == nullptr) return FALSE;
  Item(item)->setExpanded(code == TVE_EXPAND);
  return TRUE;
}

// The current item counts as the selection; with none, the handle is null.
HTREEITEM CTreeCtrl::GetSelectedItem() const { return Handle(As<QTreeWidget>(m_pWidget)->currentItem()); }

// Blocked, so a selection made by the program sends no TVN_SELCHANGED.
BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  auto* tree = As<QTreeWidget>(m_pWidget);
  QSignalBlocker quiet(tree);
  tree->setCurrentItem(Item(item));
  return TRUE;
}

// Blocked, so clearing sends no TVN_SELCHANGED; every handle given out before is invalid
// afterwards.
BOOL CTreeCtrl::DeleteAllItems() {
  QSignalBlocker quiet(m_pWidget);
  As<QTreeWidget>(m_pWidget)->clear();
  return TRUE;
}

namespace {

// The classes of this file, registered with the window core as the library
// loads.
[[maybe_unused]] const bool kRegistered =
    RegisterControlClass({u"SysListView32", []() -> CWnd* { return new CListCtrl; }}) &&
    RegisterControlClass({u"SysTreeView32", []() -> CWnd* { return new CTreeCtrl; }});

}  // namespace
