#include "platform/gui/ListControl.h"

#include "platform/gui/QtBridge.h"

#include <QListWidget>

namespace TheTovrik::platform {

namespace {

QListWidget* List(QWidget* control) {
    return static_cast<QListWidget*>(control);
}

} // namespace

ListControl::~ListControl() = default;

bool ListControl::CreateList(Window* parent, const RECT& rect, int controlId) {
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return CreateControl(parent, rect, controlId, list);
}

void ListControl::AddRow(std::string_view text) {
    if (QWidget* control = GetControl())
        List(control)->addItem(ToQString(text));
}

int ListControl::GetRowCount() const {
    QWidget* control = GetControl();
    return control ? List(control)->count() : 0;
}

std::string ListControl::GetRowText(int row) const {
    QWidget* control = GetControl();
    QListWidgetItem* item = control ? List(control)->item(row) : nullptr;
    return item ? FromQString(item->text()) : std::string();
}

} // namespace TheTovrik::platform
