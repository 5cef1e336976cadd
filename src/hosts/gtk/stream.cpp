/*
 * Opens a media file and hands out streams bounded to a part of it. LimitedStream is a GIO filter
 * whose reads and skips draw on one byte budget, which Part sets after seeking the base stream.
 * All parts of a MediaStream share that base and its single position, and closing a part closes it
 * too, so take one part per opened file.
 */
#include "hosts/gtk/stream.h"

#include <gio/gio.h>

#include <algorithm>

namespace {

// A filter stream that ends after a number of bytes of its base stream. GIO has no such
// stream of its own; reading (and skipping) through read_fn is all it needs, the filter
// closes the base stream with it.
struct LimitedStream {
  // Must stay the first member, because GObject casts between the instance and its parent type.
  GFilterInputStream parent;
  guint64 left;
};
struct LimitedStreamClass {
  GFilterInputStreamClass parent;
};

G_DEFINE_TYPE(LimitedStream, limited_stream, G_TYPE_FILTER_INPUT_STREAM)

gssize limitedRead(GInputStream* stream, void* buffer, gsize count, GCancellable* cancel,
                   GError** error) {
  auto* self = reinterpret_cast<LimitedStream*>(stream);
  // With 100 bytes left a read of 4096 asks the base for 100. At 0 left the next line returns 0,
  // which means end of stream.
  count = static_cast<gsize>(std::min<guint64>(count, self->left));
  if (count == 0) return 0;
  GInputStream* base = g_filter_input_stream_get_base_stream(G_FILTER_INPUT_STREAM(stream));
  gssize got = g_input_stream_read(base, buffer, count, cancel, error);
  // Only bytes really delivered are charged; an error (-1) or the end of the base leaves the
  // budget alone.
  if (got > 0) self->left -= static_cast<guint64>(got);
  return got;
}

// The filter's inherited skip would go straight to the base and bypass the budget. One call skips
// at most 8192 bytes, and callers must accept a short skip.
gssize limitedSkip(GInputStream* stream, gsize count, GCancellable* cancel, GError** error) {
  char scratch[8192];
  return limitedRead(stream, scratch, std::min(count, sizeof scratch), cancel, error);
}

void limited_stream_class_init(LimitedStreamClass* klass) {
  GInputStreamClass* input = G_INPUT_STREAM_CLASS(klass);
  input->read_fn = limitedRead;
  input->skip = limitedSkip;
}

void limited_stream_init(LimitedStream* self) { self->left = 0; }

}  // namespace

namespace lumora::gtk {

std::optional<MediaStream> OpenMedia(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInputStream* in = g_file_read(file, nullptr, nullptr);
  g_object_unref(file);
  if (in == nullptr) return std::nullopt;
  // Takes over the only reference, so the early returns below release the stream.
  MediaStream out{std::shared_ptr<GFileInputStream>(in, g_object_unref), 0};
  GFileInfo* info = g_file_input_stream_query_info(
      in, G_FILE_ATTRIBUTE_STANDARD_SIZE "," G_FILE_ATTRIBUTE_STANDARD_TYPE, nullptr, nullptr);
  if (info == nullptr) return std::nullopt;
  bool regular = g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR;
  out.size = static_cast<uint64_t>(g_file_info_get_size(info));
  g_object_unref(info);
  if (!regular) return std::nullopt;
  return out;
}

GInputStream* Part(const MediaStream& file, uint64_t offset, uint64_t length) {
  if (!g_seekable_seek(G_SEEKABLE(file.in.get()), static_cast<goffset>(offset), G_SEEK_SET, nullptr,
                       nullptr)) {
    return nullptr;
  }
  // The new object takes its own reference to the base, so the part can outlive file.
  auto* part = static_cast<LimitedStream*>(
      g_object_new(limited_stream_get_type(), "base-stream", file.in.get(), nullptr));
  part->left = length;
  return G_INPUT_STREAM(part);
}

}  // namespace lumora::gtk
