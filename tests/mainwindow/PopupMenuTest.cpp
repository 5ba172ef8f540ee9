// Every pop-up menu of the program opens, and tells its size, without
// measuring each of its items: opened with a click over hundreds of long
// mixed-script items, it asks only for the rows it shows, drops down at its
// own width and shows the current item.
#include "dxlabels/DirectoryFixture.h"

#include "mainwindow/PopupMenu.h"
#include "mainwindow/Window1.h"
#include "platform/TextUtil.h"
#include "support/HangBound.h"
#include "support/MixedScriptNames.h"
#include "support/PopupClick.h"
#include "support/ReadRowsModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Far more rows than a list shows at once, each drawn cut.
constexpr int itemCount = 400;

// Replaces the pop-up's items with `itemCount` long mixed-script ones, as
// the program adds them (cut to the shown bound), the middle one current.
ReadRowsModel &fillWithLongItems(QComboBox &popup)
{
    auto *model = new ReadRowsModel(&popup);
    const QSignalBlocker blocker(popup);
    popup.setModel(model);
    for (int n = 0; n < itemCount; ++n)
        popup.addItem(TextUtil::shortened(MixedScriptNames::name(n)));
    popup.setCurrentIndex(itemCount / 2);
    return *model;
}

// Opens the pop-up with a click and checks what opening it asked for and
// what it shows; closes it again with Escape.
void expectBoundedOpening(QComboBox &popup)
{
    SCOPED_TRACE(popup.objectName().toStdString());
    ReadRowsModel &model = fillWithLongItems(popup);
    model.forgetReadRows();
    ASSERT_TRUE(openByClick(popup));

    QAbstractItemView &list = *popup.view();
    // The rows it shows, and the first for the height they all share.
    EXPECT_LE(model.readRows(), std::size_t(2 * popup.maxVisibleItems())) << "of " << itemCount;
    EXPECT_LE(list.window()->width(), popup.width()) << "widened to its items";
    EXPECT_EQ(list.currentIndex().row(), itemCount / 2);
    EXPECT_TRUE(rowIsShown(list, list.currentIndex()));
    EXPECT_TRUE(closeByEscape(popup));
    EXPECT_EQ(popup.currentIndex(), itemCount / 2);
}

class PopupMenuTest : public DirectoryFixture
{
protected:
    void TearDown() override
    {
        main.reset();
        DirectoryFixture::TearDown();
    }

    std::unique_ptr<Window1> main;
};

TEST_F(PopupMenuTest, EveryPopUpOfTheMainWindowOpensReadingOnlyTheRowsItShows)
{
    main = std::make_unique<Window1>();
    main->Timer1()->stop();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), hangBoundMs));
    QTabWidget &tabs = *main->TabPanelMain();
    int opened = 0;
    for (int page = 0; page < tabs.count(); ++page) {
        {
            // The tab's own handling would download from outside.
            const QSignalBlocker blocker(tabs);
            tabs.setCurrentIndex(page);
        }
        for (QComboBox *popup : tabs.widget(page)->findChildren<QComboBox *>()) {
            expectBoundedOpening(*popup);
            ++opened;
        }
    }
    EXPECT_EQ(opened, 4);
}

TEST_F(PopupMenuTest, EveryPopUpOfTheEditorOpensReadingOnlyTheRowsItShows)
{
    server.setReceivers({{"Listed", "listed.example:8073"}});
    WindowDxLabels &editor = windowDxLabels();
    // Its directory, once read, would fill the receiver pop-up again.
    QSignalSpy received(app().theKiwiList.data(), &KiwiListClass::listReceived);
    ASSERT_TRUE(received.wait(hangBoundMs));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, hangBoundMs));
    const QList<QComboBox *> popups = editor.findChildren<QComboBox *>();
    for (QComboBox *popup : popups)
        expectBoundedOpening(*popup);
    EXPECT_EQ(popups.size(), 3);
}

// Whatever lays a pop-up out asks for its size: that does not read its items.
TEST_F(PopupMenuTest, SizeHintReadsNoItemButTheCurrentOne)
{
    QWidget window;
    auto *popup = new QComboBox(&window);
    PopupMenu::setUp(*popup);
    ReadRowsModel &model = fillWithLongItems(*popup);
    model.forgetReadRows();
    const QSize hint = popup->sizeHint();
    const QSize least = popup->minimumSizeHint();
    EXPECT_LE(model.readRows(), 1u) << "the current one, which it shows";
    EXPECT_LT(hint.width(), window.screen()->availableGeometry().width());
    EXPECT_LE(least.width(), hint.width());
}

} // namespace
