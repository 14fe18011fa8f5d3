// A plug-in for the tests, built once per role: it names itself and its kind as the role says and
// appends every run to the file named by VELORIUM_PLUGIN_LOG, the block it got byte for byte.
#include "editor/core/plugin.h"

#include <cstdio>
#include <cstdlib>

#if defined(ROLE_TEST)
#define KIND "TEST"
#define CAPTION "\xc7\xe0\xef\xe8\xf1\xfc \xef\xf3\xf2\xe8" // "Запись пути" in CP1251
#elif defined(ROLE_NIL)
#define KIND "NIL"
#define CAPTION "\xc1\xe5\xe7 \xf4\xe0\xe9\xeb\xe0" // "Без файла"
#elif defined(ROLE_LOWER)
#define KIND "test"
#define CAPTION "\xcd\xe5 \xe7\xe0\xef\xf3\xf1\xea\xe0\xf2\xfc" // "Не запускать"
#elif defined(ROLE_NO_NAME)
#define KIND "NIL"
#elif defined(ROLE_NO_TYPE)
#define CAPTION "\xc1\xe5\xe7 \xe2\xe8\xe4\xe0" // "Без вида"
#else
#error "a role is needed"
#endif

namespace {

void record(const char *what, const void *bytes, size_t size)
{
    const char *log = std::getenv("VELORIUM_PLUGIN_LOG");
    if (!log)
        return;
    if (FILE *file = std::fopen(log, "ab")) {
        std::fputs(what, file);
        std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}

} // namespace

#ifdef CAPTION
ATP_EXPORT void PluginName(void *caption)
{
    atp_write_string(caption, CAPTION);
}
#endif

#ifdef KIND
ATP_EXPORT void PluginType(void *kind)
{
    atp_write_string(kind, KIND);
}
#endif

ATP_EXPORT void PluginExec(void *block)
{
    if (block)
        record("block:", block, ATP_TEST_BLOCK_SIZE);
    else
        record("null", "", 0);
}
