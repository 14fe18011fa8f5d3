// Moodle XML question banks: read into a bank the editor can make a test of, and written from one.
#pragma once

#include "editor/core/questionbank.h"

#include <QByteArray>

namespace editor {

// The questions of a Moodle XML file: multiple choice, true/false, matching and short answer; other
// kinds and everything the three answer kinds cannot hold are noted in the bank. Pictures come from
// the base64 <file> elements of the question texts. Throws UserError for a file that is no well-formed
// Moodle XML, declares entities or nests deeper than any bank does.
QuestionBank readMoodleXml(const QByteArray &bytes);

// The bank as Moodle XML in UTF-8, each question's pictures embedded as base64 <file> elements linked
// through @@PLUGINFILE@@. A question without answers is left out and noted.
QByteArray writeMoodleXml(QuestionBank &bank, int *written = nullptr);

} // namespace editor
