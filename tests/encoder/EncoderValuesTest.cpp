/*
 * Checks the encoder's error values and the text form of its parameter record. A table pairs each
 * error code with its expected number and message. Each error is built through makeEncoderError
 * with the same path, then checked for its domain, its number, its single user-info entry and its
 * description.
 */
#include "modules/image-sequence-encoder/EncoderError.h"
#include "modules/image-sequence-encoder/EncoderParams.h"

#include <gtest/gtest.h>

namespace marvolen::encoder {
namespace {

// Test the complete table of the encoder's codes and messages, each with exactly one user-info entry.
TEST(EncoderError, TableOfCodesAndMessages) {
    // The numbers skip 8 and 9, so the table states each number rather than deriving it from the
    // row's position.
    const std::vector<std::tuple<EncoderErrorCode, std::int64_t, std::string>> table = {
        {EncoderErrorCode::MissingOptions, 1, "Missing options"},
        {EncoderErrorCode::UnknownWriterError, 2, "Unknown writer error"},
        {EncoderErrorCode::FrameLoadFailed, 3, "Failed to load frame at /x/a%d.png"},
        {EncoderErrorCode::PixelBufferPoolNil, 4, "Pixel buffer pool is nil"},
        {EncoderErrorCode::PixelBufferCreationFailed, 5, "Could not create pixel buffer"},
        {EncoderErrorCode::NoPngFrames, 6, "No PNG frames found in folder"},
        {EncoderErrorCode::PixelBufferPoolCreationFailed, 7, "Pixel buffer pool creation failed"},
        {EncoderErrorCode::CannotAddWriterInput, 10, "Cannot add AVAssetWriterInput"},
    };
    for (const auto& [code, number, message] : table) {
        // Only FrameLoadFailed's message uses the path, and the "%d" in it comes out verbatim
        // rather than being read as a format.
        const foundation::Error error = makeEncoderError(code, "/x/a%d.png");
        EXPECT_EQ(error.domain(), "ImageSeqEncoder");
        EXPECT_EQ(error.code(), number);
        // This is an ASSERT, so begin() on the next line is only read when an entry exists.
        ASSERT_EQ(error.userInfo().size(), 1u);
        EXPECT_EQ(error.userInfo().begin()->first, foundation::NSLocalizedDescriptionKey);
        EXPECT_EQ(error.localizedDescription(), message);
    }
}

// Test the record's textual form: every field in order, texts quoted and escaped.
TEST(EncoderParams, DescriptionListsFieldsInOrder) {
    // The folder's embedded quotes must come out backslash-escaped inside the quoted field.
    const EncoderParams p{"/tmp/a \"b\"", 30, 1920, 1080, "/tmp/o%d.mp4", "mov"};
    EXPECT_EQ(p.description(), "EncoderParams(folder: \"/tmp/a \\\"b\\\"\", fps: 30, width: 1920, height: 1080, "
                               "output: \"/tmp/o%d.mp4\", container: \"mov\")");
}

} // namespace
} // namespace marvolen::encoder
