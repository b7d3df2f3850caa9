#pragma once
// The guard that keeps a request from destroying its own frames. The job removes whatever stands at the
// output path before it writes; when that path is one of the folder's frames, the frame would be gone
// before it is read and the user's file lost. The guard refuses such a request before anything is
// removed: the output is the same file (device and inode) as a frame, or it is a frame's own name in the
// frames folder (a link that leads nowhere, say). It finds nothing to refuse, and costs one failed
// lstat, when nothing exists at the output; a folder that cannot be listed is left to the frame loop to
// report. The refusal is a writer error, OutputExists, whose message names the output and the frame.

#include "modules/image-sequence-encoder/EncoderParams.h"
#include "platform/foundation/Result.h"

namespace marvolen::encoder {

[[nodiscard]] foundation::Result<void> refuseOutputThatIsAFrame(const EncoderParams& params);

// An output path that ends in "/" names a folder, and no file can be written there: the guard refuses it
// before anything is removed, with the writer error CannotCreateFile, rather than write the path without
// the slash and answer with a text that names no file. A file URL's output has lost its slash already.
[[nodiscard]] foundation::Result<void> refuseOutputNamingAFolder(const EncoderParams& params);

} // namespace marvolen::encoder
