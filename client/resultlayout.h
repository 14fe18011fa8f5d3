// The result windows without the windows: the result bar as drawing steps, the list toggle of the
// result window and the layout of the answer-detail window.
#pragma once

#include "client/drawing.h"
#include "client/testrun.h"

#include <QRect>
#include <QSize>
#include <QString>

namespace client {

inline constexpr QSize kResultBarSize{300, 20};
inline constexpr TColor kResultWindowColour = 0xFFD8B0; // replaced by colour 1 of the scheme when shown
inline constexpr int kResultQuestionColumnWidth = 70;
inline constexpr int kResultOutcomeColumnWidth = 236;
inline constexpr QSize kAnswerDetailMinimumSize{737, 507};

inline constexpr TColor kBarFrame = 0x000000;
inline constexpr TColor kBarInside = 0xFFFFFF;
inline constexpr TColor kBarRight = 0x00FF00; // lime
inline constexpr TColor kBarWrong = 0x0000FF; // red

// The bar on picRes for R percent right: 3 pixels per percent, lime for the right share, red for the
// rest, inside a black frame. Neither share is drawn over the frame.
QList<DrawOp> resultBar(int percent);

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

private:
    int m_listHeight;
    bool m_collapsed = true;
};

// Sizes the answer-detail window is built with.
struct AnswerDetailSizes
{
    int pnAnswHeight = 150;
    int txtOtvHeight = 21;
};

// Where the controls of the answer-detail window go. lstOtv is placed inside pnAnsw, the others in the
// client area. Every control is placed; the kind decides the height of the question page.
struct AnswerDetailLayout
{
    QRect txtVpr, pnAnsw, lstOtv, lstLOtv, lstROtv, txtOtv;
};

AnswerDetailLayout layoutAnswerDetail(QSize client, AnswerKind kind, const AnswerDetailSizes &sizes = {});

} // namespace client
