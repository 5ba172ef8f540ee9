// Tarnwick as its main() runs it, with the public ranking list taken from
// --ranking-url on 127.0.0.1, or on a name under .test, which only a name
// server of the run's own answers, so nothing leaves the machine: for measuring
// the Rankings tab and the Debug area against a hostile list. When it quits
// it prints how many receivers the list shows, how long the texts are that
// reached its first row and the Debug area, and the Debug lines that say a
// download was abandoned. Once the list is filled it prints where its first
// row lies in the window, for a driver to click it; with --debug-lines, at
// quit, the Debug lines that match. Run soak-prefs first for the polling
// side.
#include "app/App.h"
#include "mainwindow/ListBox.h"
#include "mainwindow/Window1.h"
#include "platform/QuitSignals.h"
#include "support/DebugLinesReport.h"

#include <QCommandLineParser>
#include <QTextBlock>
#include <QTimer>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

int main(int argc, char **argv)
{
    App application(argc, argv);
    QuitSignals quitSignals;
    QCommandLineParser parser;
    const QCommandLineOption rankingOption(QStringLiteral("ranking-url"),
                                           QStringLiteral("The public ranking list, on 127.0.0.1."),
                                           QStringLiteral("url"));
    const QCommandLineOption debugOption(QStringLiteral("debug-lines"),
                                         QStringLiteral("At quit, print the Debug lines matching this pattern "
                                                        "(case ignored)."),
                                         QStringLiteral("pattern"));
    parser.addOptions({rankingOption, debugOption});
    parser.parse(QCoreApplication::arguments());
    const QUrl url(parser.value(rankingOption));
    if (url.host() != QLatin1String("127.0.0.1") && !url.host().endsWith(QLatin1String(".test"))) {
        qCritical("The ranking list must be on 127.0.0.1 or on a name under .test");
        return 1;
    }
    Window1::setRankingListUrlForTesting(url.toString());

    // Looked at twice a second: the list is filled when its tab is chosen.
    QTimer rowWatch;
    QObject::connect(&rowWatch, &QTimer::timeout, [&rowWatch] {
        const ListBox *list = window1().ListboxRankings();
        if (list->rowCount() == 0 || list->columnWidths() != QLatin1String("70,70,*,0") || !list->isVisible())
            return;
        const QPoint at = list->viewport()->mapTo(list->window(), list->visualRect(list->model()->index(0, 2)).center());
        QTextStream(stdout) << "first ranking row at " << at.x() << ' ' << at.y() << Qt::endl;
        rowWatch.stop();
    });
    rowWatch.start(500);

    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] {
        const ListBox *list = window1().ListboxRankings();
        const QTextDocument *debug = window1().TextAreaDebug()->document();
        QTextStream out(stdout);
        // Until the receivers replace them, the list holds rows that say
        // how the download goes, in its first column alone.
        int receivers = 0;
        QStringList said;
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->cellText(row, 2).isEmpty())
                said.append(list->cellText(row, 0));
            else
                ++receivers;
        }
        out << "Rankings list: " << receivers << " receivers shown"
            << (said.isEmpty() ? QString() : QStringLiteral("; it says: ") + said.join(QLatin1String(" / "))) << '\n';
        if (list->rowCount() > 0) {
            const QAbstractItemModel &model = *list->model();
            const auto shown = [&](int column) { return model.data(model.index(0, column)).toString().size(); };
            out << "Rankings row 1 holds a name of " << list->cellText(0, 2).size() << " and an address of "
                << list->cellText(0, 3).size() << " characters and shows " << shown(2) << " and " << shown(3)
                << "; selected row: " << list->selectedRow() << '\n';
        }
        out << "Debug area at quit: " << debug->characterCount() << " characters in " << debug->blockCount()
            << " lines" << Qt::endl;
        int abandoned = 0;
        QString last;
        for (QTextBlock block = debug->begin(); block.isValid(); block = block.next()) {
            if (block.text().contains(QLatin1String(" abandoned: "))) {
                ++abandoned;
                last = block.text().left(200);
            }
        }
        out << "Debug area: " << abandoned << " lines say a download was abandoned"
            << (abandoned ? QStringLiteral(", the last: ") + last : QString()) << Qt::endl;
    });
    if (parser.isSet(debugOption)) {
        const QRegularExpression pattern(parser.value(debugOption), QRegularExpression::CaseInsensitiveOption);
        QObject::connect(&application, &QCoreApplication::aboutToQuit, [pattern] {
            QTextStream out(stdout);
            DebugLinesReport::print(out, QStringLiteral("ranking-list-run"), pattern);
        });
    }
    application.Event_Open();
    return application.exec();
}
