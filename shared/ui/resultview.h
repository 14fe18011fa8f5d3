// What the pupil's result window and the teacher's review of a result share: the percentages right
// and wrong, the result bar, the preliminary mark and the per-question list behind the
// "Подробно" / "Кратко" toggle.
#pragma once

#include "shared/drawing.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTreeWidgetItem;

namespace ui {

class Button;
class Label;
class Recaptioner;
class ReportList;

inline constexpr QSize kResultBarSize{300, 20};
inline constexpr int kResultQuestionColumnWidth = 70;
inline constexpr int kResultOutcomeColumnWidth = 236;

inline constexpr TColor kBarFrame = 0x000000;
inline constexpr TColor kBarInside = 0xFFFFFF;
inline constexpr TColor kBarRight = 0x00FF00; // lime
inline constexpr TColor kBarWrong = 0x0000FF; // red

// The bar for R percent right: 3 pixels per percent, lime for the right share, red for the rest,
// inside a black frame. Neither share is drawn over the frame.
QList<draw::DrawOp> resultBar(int percent);

// lblF stands right-aligned: its left edge for a client width and the label's width.
int rightLabelLeft(int clientWidth, int labelWidth);

// Where the list toggle puts the result list, the two buttons and the window's outer height.
struct ResultListPlacement
{
    bool collapsed = true;
    QString captionKey;     // btnAdv's caption, looked up in the language file
    QString captionDefault; // its built-in text
    int listTop = 0;
    int buttonsTop = 0;
    int windowHeight = 0;
    friend bool operator==(const ResultListPlacement &, const ResultListPlacement &) = default;
};

// The height of lstRes as the window is built; the buttons go 8 pixels below it when the list shows.
inline constexpr int kResultListHeight = 249;

ResultListPlacement resultListPlacement(bool collapsed, int listHeight = kResultListHeight);

// "Подробно" / "Кратко": collapsed at start, inverted on each click.
class ResultListToggle
{
public:
    explicit ResultListToggle(int listHeight = kResultListHeight) : m_listHeight(listHeight) {}

    bool collapsed() const { return m_collapsed; }
    ResultListPlacement placement() const { return resultListPlacement(m_collapsed, m_listHeight); }
    ResultListPlacement click()
    {
        m_collapsed = !m_collapsed;
        return placement();
    }
    void setCollapsed(bool collapsed) { m_collapsed = collapsed; }

private:
    int m_listHeight;
    bool m_collapsed = true;
};

// picRes: the result bar of a percentage.
class ResultBar : public QWidget
{
    Q_OBJECT
public:
    explicit ResultBar(QWidget *parent = nullptr);

    int percent() const { return m_percent; }
    void setPercent(int percent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_percent = 0;
};

// The result window's controls and their behaviour. The windows built on it decide what a double click
// on a question row opens and what closing means.
class ResultWindow : public QWidget
{
    Q_OBJECT
public:
    // The toggle's window heights are outer heights; this much of them is the dialog's caption and frame.
    static constexpr int kFrameAllowance = 34;
    static constexpr int kClientWidth = 326;

    ResultWindow(QWidget *parent, Qt::WindowFlags flags);

    int percent() const { return m_percent; }
    // A toggle state kept beyond this window: the window starts from it and leaves each change in it,
    // so the next window opens as the last one was left. It must outlive this window.
    void shareToggle(ResultListToggle *toggle);

protected:
    // The percentage, the mark and one list row per question line ("№k&<result>").
    void showSummary(int percent, const QString &mark, const QStringList &questionLines);
    // The window caption, Label2, btnOK, btnAdv and the percentage labels from the language in use.
    void recaptionSummary(Recaptioner &r);
    // A question row was double-clicked; row is its index from 0.
    virtual void questionChosen(int row) = 0;

    Label *lblT;
    Label *lblF;
    ResultBar *picRes;
    Label *Label2;
    Label *lblE;
    Button *btnOK;
    Button *btnAdv;
    ReportList *lstRes;

private:
    void btnAdvClick();
    void applyPlacement(const ResultListPlacement &placement, const QString &caption);
    void showPercentages(const QString &rightText, const QString &wrongText);

    int m_percent = 0;
    ResultListToggle m_toggle;
    ResultListToggle *m_shared = nullptr;
};

} // namespace ui
