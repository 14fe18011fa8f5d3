// GIFT question banks: the plain-text format of Moodle, read into a bank and written from one.
#pragma once

#include "editor/core/questionbank.h"

#include <QByteArray>

namespace editor {

// The questions of a GIFT file (UTF-8 with or without a byte-order mark, or CP1251): multiple choice,
// true/false, matching and short answer; comments, titles, escapes, [html] texts and $CATEGORY lines
// are understood. Other kinds, questions written with an error and everything the three answer kinds
// cannot hold are noted in the bank.
QuestionBank readGift(const QByteArray &bytes);

// The bank as GIFT in UTF-8: texts as [html] without their pictures, which are noted.
QByteArray writeGift(QuestionBank &bank, int *written = nullptr);

} // namespace editor
