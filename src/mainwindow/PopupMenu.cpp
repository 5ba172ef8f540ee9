#include "mainwindow/PopupMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

// The application's style, but for a combo box's pop-up: a drop-down list
// rather than a menu placed over the control, which widens itself to the
// widest item and so measures every one at each opening.
class DropDownListStyle : public QProxyStyle
{
public:
    explicit DropDownListStyle(QObject *owner)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
    {
        setParent(owner);
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

namespace PopupMenu {

void setUp(QComboBox &popup)
{
    // The list measures one row for the height of all, not each row in turn.
    if (auto *list = qobject_cast<QListView *>(popup.view()))
        list->setUniformItemSizes(true);
    // Every pop-up is placed by its window; a hint from its items would
    // measure them all whenever something asks.
    popup.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    popup.setStyle(new DropDownListStyle(&popup));
}

} // namespace PopupMenu
