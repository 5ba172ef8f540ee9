#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Catches what the program would open in the browser or the file browser:
// while it lives, QDesktopServices hands URLs of the given schemes to it.
//
//   UrlCatcher browser({QStringLiteral("https")});
//   window.PushButtonSomething()->click();
//   ASSERT_EQ(browser.opened.size(), 1);
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit UrlCatcher(const QStringList &schemes = {QStringLiteral("file"), QStringLiteral("http"),
                                                      QStringLiteral("https")});
    ~UrlCatcher() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }

private:
    QStringList m_schemes;
};
