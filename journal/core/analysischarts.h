// The analysis's two charts, drawn with QPainter alike on the window, into the reports' pictures and
// so onto paper: black text, grey fills and hatching, so that they read in black-and-white print.
#pragma once

#include "journal/core/analysis.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>

class QPainter;

namespace journal {

// Two bars per question, facility (dark) and mean score (hatched), on a 0-100 % scale with dashed
// lines at 20 % and 90 %; a marked question's number is bold and starred.
void drawQuestionChart(QPainter &painter, const QRectF &area, const TestAnalysis &test, const AnalysisTexts &texts);
// A bar per mark with its count above it, the marks that are no number as one hatched bar, and the
// mean percentage and median under the title.
void drawMarkChart(QPainter &painter, const QRectF &area, const MarkDistribution &marks, const AnalysisTexts &texts);

// Size of the reports' pictures in points, and how many pixels each point gets.
inline constexpr QSize kChartSize{460, 230};
inline constexpr qreal kChartScale = 3;

// The chart as a PNG on white, kChartSize × kChartScale pixels. Throws UserError without a
// QGuiApplication (the texts need its fonts).
QByteArray questionChartPng(const TestAnalysis &test, const AnalysisTexts &texts);
QByteArray markChartPng(const MarkDistribution &marks, const AnalysisTexts &texts);

} // namespace journal
