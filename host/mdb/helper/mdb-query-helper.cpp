// mdb-query-helper: runs the user queries of the machine database library in a process of their
// own, so that a query can be stopped and bounded (see host/mdb/private/QueryHelper.h). Started by
// the library with its channel as standard input; not meant to be run by hand.

#include "private/QueryHelper.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the engine waits for (refused) documents in event loops
    return mdb_detail::queryHelperMain(0, 0);
}
