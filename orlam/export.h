// Marks what the viewer library shows to the programs that link it; everything else stays inside.
#pragma once

#include <QtGlobal>

#ifdef orlam_EXPORTS
#define ORLAM_EXPORT Q_DECL_EXPORT
#else
#define ORLAM_EXPORT Q_DECL_IMPORT
#endif
