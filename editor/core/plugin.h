/* The interface of an editor plug-in: a shared library named *.atp in the root that exports the three
 * functions below. Plain C or C++, nothing else to link.
 *
 * Every text crosses the interface as a length-prefixed string in a 256-byte buffer: one length byte
 * (0..255), then that many bytes of CP1251 text, no terminating zero. */
#ifndef VELORIUM_EDITOR_PLUGIN_H
#define VELORIUM_EDITOR_PLUGIN_H

#include <stddef.h>
#include <string.h>

#if defined(__GNUC__) || defined(__clang__)
#define ATP_VISIBLE __attribute__((visibility("default")))
#else
#define ATP_VISIBLE
#endif

#ifdef __cplusplus
#define ATP_EXPORT extern "C" ATP_VISIBLE
#else
#define ATP_EXPORT ATP_VISIBLE
#endif

/* A length-prefixed string: its buffer, and the most text bytes it holds. */
#define ATP_STRING_SIZE 256
#define ATP_STRING_MAX 255

/* What PluginExec gets for a "TEST" plug-in: 4 reserved bytes (zero), then the full path of the test file
 * as a length-prefixed string, cut to 255 bytes. The path is empty when the test was never saved, and
 * when it holds a character that CP1251 has not. */
#define ATP_RESERVED_SIZE 4
#define ATP_TEST_BLOCK_SIZE (ATP_RESERVED_SIZE + ATP_STRING_SIZE)

typedef struct AtpTestBlock
{
    unsigned char reserved[ATP_RESERVED_SIZE];
    unsigned char path[ATP_STRING_SIZE];
} AtpTestBlock;

#ifdef __cplusplus
static_assert(sizeof(AtpTestBlock) == ATP_TEST_BLOCK_SIZE, "the block has no padding");
#endif

/* Writes the menu caption into caption, a zeroed 256-byte buffer. Called once when the editor starts. */
ATP_EXPORT void PluginName(void *caption);
/* Writes the plug-in's kind into kind, a zeroed 256-byte buffer: "TEST" or "NIL", in capitals. */
ATP_EXPORT void PluginType(void *kind);
/* Runs the command: block is an AtpTestBlock for "TEST", a null pointer for "NIL". The editor waits for
 * it to return, and a plug-in that crashes takes the editor with it. */
ATP_EXPORT void PluginExec(void *block);

/* Writes size bytes of text as a length-prefixed string into dst (256 bytes), cut to 255 bytes.
 * Returns the number of text bytes written. */
static inline size_t atp_write_bytes(void *dst, const char *bytes, size_t size)
{
    unsigned char *out = (unsigned char *)dst;
    if (size > ATP_STRING_MAX)
        size = ATP_STRING_MAX;
    out[0] = (unsigned char)size;
    if (size > 0)
        memcpy(out + 1, bytes, size);
    return size;
}

/* The same for a zero-terminated text. */
static inline size_t atp_write_string(void *dst, const char *text)
{
    return atp_write_bytes(dst, text, strlen(text));
}

/* Copies a length-prefixed string from src into text, which has room for 256 bytes, and ends it with a
 * zero. Returns its length. */
static inline size_t atp_read_string(const void *src, char *text)
{
    const unsigned char *in = (const unsigned char *)src;
    const size_t size = in[0];
    memcpy(text, in + 1, size);
    text[size] = '\0';
    return size;
}

/* The test file's path from the block a "TEST" plug-in gets, into path (256 bytes). Returns its length,
 * 0 when the test was never saved. */
static inline size_t atp_test_path(const void *block, char *path)
{
    return atp_read_string(((const AtpTestBlock *)block)->path, path);
}

#endif
