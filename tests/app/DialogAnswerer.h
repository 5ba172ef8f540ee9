/*
 * Polls every 10 ms for the active modal message box, keeps its text and button captions, then
 * clicks the button whose caption matches the given one, or rejects the box when none does. A
 * dynamic property marks each box once answered, so a box still open on a later tick is never
 * counted twice.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Answers the next modal message boxes by pressing the button with the given
// caption, and remembers each box's text.
class DialogAnswerer : public QObject
{
public:
    explicit DialogAnswerer(QString caption)
        : m_caption(std::move(caption))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
        m_timer.start();
    }

    QStringList texts;
    QList<QStringList> buttonCaptions;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No modal box, or one already handled: nothing to do on this tick.
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        texts.append(box->text());
        QStringList captions;
        for (QAbstractButton *button : box->buttons())
            captions.append(button->text());
        buttonCaptions.append(captions);
        for (QAbstractButton *button : box->buttons())
            if (button->text() == m_caption) {
                button->click();
                return;
            }
        box->reject();
    }

    QString m_caption;
    QTimer m_timer;
};
