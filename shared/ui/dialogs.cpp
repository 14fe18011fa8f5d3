/*
 * Sends every message box, input box and file dialog through one process-wide Script; while it is
 * active, the functions record what would be shown and return queued replies instead of opening a
 * window. scripted::begin resets and activates the script, answerNext, fileNext and textNext fill
 * its queues, shown reads the record, and end resets it to inactive. A question with an empty
 * answer queue stops the program with qFatal, while file and text requests fall back to an empty
 * string, which callers read as cancelled. The program title set here fills in captions left
 * empty.
 */
#include "dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <deque>

namespace ui {
namespace {

// A default-constructed Script is inactive with empty queues; begin() and end() both rely on this
// to reset the state.
struct Script
{
    bool active = false;
    std::deque<Answer> answers;
    std::deque<QString> files;
    std::deque<QString> texts;
    QStringList shown;
};

// Created on first use and shared by every dialog function and by the scripted functions.
Script &script()
{
    static Script s;
    return s;
}

// The next of the queued texts, or empty when none is queued.
QString takeNext(std::deque<QString> &queued)
{
    if (queued.empty())
        return {};
    QString next = queued.front();
    queued.pop_front();
    return next;
}

// Stays empty until setProgramTitle is called; programTitle then falls back to the application
// name.
QString &programTitleText()
{
    static QString title;
    return title;
}

QString title(const QString &caption)
{
    return caption.isEmpty() ? programTitle() : caption;
}

} // namespace

void setProgramTitle(const QString &title)
{
    programTitleText() = title;
}

QString programTitle()
{
    return programTitleText().isEmpty() ? QApplication::applicationName() : programTitleText();
}

bool askYesNo(QWidget *parent, const QString &caption, const QString &text)
{
    Script &s = script();
    if (s.active) {
        s.shown.append(caption + QStringLiteral(": ") + text);
        if (s.answers.empty())
            qFatal("no answer queued for the question \"%s\"", qPrintable(text));
        // Any queued answer other than Yes, Cancel included, counts as No here.
        const bool yes = s.answers.front() == Answer::Yes;
        s.answers.pop_front();
        return yes;
    }
    // No is the default button, so pressing Enter without choosing answers No.
    return QMessageBox::question(parent, title(caption), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

Answer askYesNoCancel(QWidget *parent, const QString &caption, const QString &text)
{
    Script &s = script();
    if (s.active) {
        s.shown.append(caption + QStringLiteral(": ") + text);
        if (s.answers.empty())
            qFatal("no answer queued for the question \"%s\"", qPrintable(text));
        const Answer answer = s.answers.front();
        s.answers.pop_front();
        return answer;
    }
    // Cancel is the default button; Escape or closing the box falls to the default branch and
    // gives Cancel.
    switch (QMessageBox::question(parent, title(caption), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void information(QWidget *parent, const QString &caption, const QString &text)
{
    Script &s = script();
    if (s.active) {
        s.shown.append(caption + QStringLiteral(": ") + text);
        return;
    }
    QMessageBox::information(parent, title(caption), text);
}

void error(QWidget *parent, const QString &text)
{
    Script &s = script();
    if (s.active) {
        s.shown.append(QStringLiteral("error: ") + text);
        return;
    }
    // An empty caption makes title() give the program title.
    QMessageBox::critical(parent, title({}), text);
}

QString askText(QWidget *parent, const QString &caption, const QString &prompt)
{
    Script &s = script();
    if (s.active) {
        s.shown.append(caption + QStringLiteral(": ") + prompt);
        // Unlike a question, an empty text queue is not fatal: it returns an empty string, just as
        // a cancelled box does.
        return takeNext(s.texts);
    }
    return QInputDialog::getText(parent, title(caption), prompt);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    Script &s = script();
    // File requests add nothing to shown, and an empty queue gives an empty name, which reads as
    // cancelled.
    if (s.active)
        return takeNext(s.files);
    // The caption is passed as given, without the program-title fallback the message boxes use.
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    Script &s = script();
    if (s.active)
        return takeNext(s.files);
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

namespace scripted {

void begin()
{
    // Assigning a fresh Script drops any answers and records left over from an earlier run before
    // the script is activated.
    script() = Script{};
    script().active = true;
}

void end()
{
    // This also clears the record, so read shown() before calling end().
    script() = Script{};
}

// true queues Yes and false queues No; askYesNoCancel takes from the same queue.
void answerNext(bool yes)
{
    script().answers.push_back(yes ? Answer::Yes : Answer::No);
}

void answerNext(Answer answer)
{
    script().answers.push_back(answer);
}

void fileNext(const QString &path)
{
    script().files.push_back(path);
}

void textNext(const QString &text)
{
    script().texts.push_back(text);
}

QStringList shown()
{
    return script().shown;
}

void clearShown()
{
    script().shown.clear();
}

} // namespace scripted
} // namespace ui
