// The recent-documents file: read, then written and read again, which must give the same
// lists (the reader undoes whatever the writer did to a path).
#include "FuzzSupport.h"
#include "RecentDocuments.h"

namespace {

bool Same(const TRecentGroup &a, const TRecentGroup &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].path != b[i].path || a[i].pinned != b[i].pinned)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp();
    TRecentDocumentsController recent;
    recent.LoadFromIniFile(FuzzInputFile(data, size, QString::fromLatin1(RecentDocumentsIniName)));
    FuzzCheck(recent.recentDocuments().size() <= MaxRecentItems && recent.recentPaths().size() <= MaxRecentItems,
              "at most ten items a list");
    for (const TRecentItem &item : recent.recentDocuments()) {
        item.caption();
        item.description();
    }
    const QString again = FuzzFolder() + QStringLiteral("/again.ini");
    FuzzCheck(recent.SaveToIniFile(again), "the list can be written");
    TRecentDocumentsController reread;
    reread.LoadFromIniFile(again);
    FuzzCheck(Same(recent.recentDocuments(), reread.recentDocuments()) && Same(recent.recentPaths(), reread.recentPaths()),
              "what is written reads back the same");
    return 0;
}
