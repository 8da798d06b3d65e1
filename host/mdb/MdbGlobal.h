#pragma once

// Export macro of the QuintelMdb shared library (the machine database stand-in).
#include <QtCore/qglobal.h>

#if defined(QUINTELMDB_LIBRARY)
#define QUINTELMDB_EXPORT Q_DECL_EXPORT
#else
#define QUINTELMDB_EXPORT Q_DECL_IMPORT
#endif
