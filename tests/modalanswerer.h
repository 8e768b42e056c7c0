#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// Answers the modal dialogs and pop-up menus that the code under test opens, from a zero-delay timer
// inside their own event loops: each one that appears gets the next answer in line, or is rejected
// when none is left. Everything it saw is kept, so a test can also tell that no dialog came at all.
class ModalAnswerer : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    ModalAnswerer()
    {
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        timer.start();
    }

    ModalAnswerer &then(Answer answer)
    {
        answers.append(std::move(answer));
        return *this;
    }

    int seen() const { return titles.size(); }
    // window titles of the dialogs, "menu" for a menu
    QStringList titles;
    QStringList texts;
    QStringList menuEntries;

    // answers

    static Answer clickButton(const QString &text)
    {
        return [text](QWidget *w) {
            for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
                if (b->text() == text) {
                    b->click();
                    return;
                }
            }
            qobject_cast<QDialog *>(w)->reject();
        };
    }

    static Answer standardButton(QMessageBox::StandardButton which)
    {
        return [which](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->button(which))
                box->button(which)->click();
            else
                qobject_cast<QDialog *>(w)->reject();
        };
    }

    static Answer typeText(const QString &text)
    {
        return [text](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            dialog->setTextValue(text);
            dialog->accept();
        };
    }

    static Answer reject()
    {
        return [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); };
    }

    static Answer chooseFolder(const QString &path)
    {
        return [path](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        };
    }

    // closes the menu without choosing, or chooses the entry of that text
    static Answer chooseEntry(const QString &text)
    {
        return [text](QWidget *w) {
            auto *menu = qobject_cast<QMenu *>(w);
            for (QAction *a : menu->actions()) {
                if (a->text() == text) {
                    menu->setActiveAction(a);
                    a->trigger();
                    menu->close();
                    return;
                }
            }
            menu->close();
        };
    }

private:
    void poll()
    {
        QWidget *w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == handling)
            return;
        handling = w;
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            titles.append(QStringLiteral("menu"));
            texts.append(QString());
            for (QAction *a : menu->actions())
                menuEntries.append(a->isSeparator() ? QStringLiteral("-") : a->text());
        } else {
            titles.append(w->windowTitle());
            if (auto *box = qobject_cast<QMessageBox *>(w))
                texts.append(box->text());
            else if (auto *input = qobject_cast<QInputDialog *>(w))
                texts.append(input->labelText());
            else
                texts.append(QString());
        }
        Answer answer = answers.isEmpty() ? Answer() : answers.takeFirst();
        // answered from a posted call rather than from this timer, which cannot fire again while its
        // own slot runs: an answer that opens the next dialog needs the timer in that dialog's loop
        QMetaObject::invokeMethod(
            this, [w = QPointer<QWidget>(w), answer] { ModalAnswerer::answerWith(w, answer); }, Qt::QueuedConnection);
    }

    static void answerWith(QWidget *w, const Answer &answer)
    {
        if (!w)
            return;
        if (answer) {
            answer(w);
        } else if (auto *menu = qobject_cast<QMenu *>(w)) {
            menu->close();
        } else if (auto *dialog = qobject_cast<QDialog *>(w)) {
            dialog->reject();
        } else {
            w->close();
        }
    }

    QTimer timer;
    QList<Answer> answers;
    QPointer<QWidget> handling;
};
