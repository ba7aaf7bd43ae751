// The update information file as it comes from the update server.
#include "FuzzSupport.h"
#include "ZorWebUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSetUp();
    TUpdateInfo info;
    QString error;
    const bool parsed = ParseUpdateInfo(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), info, error);
    // A refusal without a reason, or a success that carries one, ends the run.
    FuzzCheck(parsed == error.isEmpty(), "an error text exactly when the file is refused");
    if (!parsed)
        return 0;
    FuzzCheck(IsVersionText(info.newestVersion), "a version number");
    // Run only for crashes; its result is not checked.
    CompareVersions(info.newestVersion, QStringLiteral("1.8.0.1"));
    for (const TUpdateFile &file : info.files) {
        // Each file needs a 32-byte digest, which is the length of SHA-256, and a size that is not
        // negative.
        FuzzCheck(file.sha256.size() == 32 && file.size >= 0, "a size and a SHA-256 per file");
        // Rejects absolute names and any ".." part, e.g. "a/../../b".
        FuzzCheck(!file.name.startsWith(QLatin1Char('/')) && !file.name.split(QLatin1Char('/')).contains(QStringLiteral("..")),
                  "file names stay inside the program folder");
    }
    return 0;
}
