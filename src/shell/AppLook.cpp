#include "shell/AppLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPalette>
#include <algorithm>

namespace shell {

namespace {

// Watches every pick-list's popup as it shows.
class PopupFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            // The popup is a private container whose parent is the combo box.
            if (auto* combo = qobject_cast<QComboBox*>(watched->parent()))
                fitPopupToWindow(combo);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void fitPopupToWindow(QComboBox* combo) {
    QAbstractItemView* view = combo->view();
    view->setTextElideMode(Qt::ElideRight);
    // Every item carries its whole text as a tooltip, for when it is cut.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, Qt::ToolTipRole).isNull())
            combo->setItemData(i, combo->itemText(i), Qt::ToolTipRole);
    QWidget* popup = view->window();
    QWidget* window = combo->window();
    if (popup == window)
        return;
    const int room = window->width();
    popup->setMaximumWidth(room);
    if (popup->width() > room)
        popup->resize(room, popup->height());
    // Kept inside the window's edges as well.
    const int left = window->mapToGlobal(QPoint(0, 0)).x();
    const int x = std::clamp(popup->x(), left, left + room - popup->width());
    if (x != popup->x())
        popup->move(x, popup->y());
}

void applyAppLook(QApplication& app) {
    QPalette p = app.palette();
    const QColor greyText(128, 128, 128);
    const QColor greyGround(236, 236, 236);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, greyText);
    p.setColor(QPalette::Disabled, QPalette::Base, greyGround);
    p.setColor(QPalette::Disabled, QPalette::Button, greyGround);
    app.setPalette(p);
    app.installEventFilter(new PopupFitter(&app));
}

} // namespace shell
