// Quick printing of the journal's report: the report painted on the printer by the core's page
// painter, and whether this computer has a printer to take it.
#pragma once

#include "journal/core/report.h"

class QPrinter;

namespace journal {

// The word processor's document on the printer, laid out as the ODF document, the analysis on a page
// of its own. Throws UserError when the printer cannot be started or fails on the way.
void printReport(const Report &report, QPrinter &printer);
// A default printer is set up on this computer.
bool hasDefaultPrinter();

} // namespace journal
