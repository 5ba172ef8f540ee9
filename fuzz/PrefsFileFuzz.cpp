#include "FuzzSupport.h"
#include "app/PrefsFile.h"

// Reading any bytes, then writing the settings they gave, must hold together.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    App &app = FuzzSupport::application();
    app.alarms.clear();
    PrefsFile::decode(FuzzSupport::bytes(data, size), app);
    const QByteArray written = PrefsFile::encode(app);
    app.alarms.clear();
    PrefsFile::decode(written, app);
    return 0;
}
