#pragma once
// The decoder wrappers use the shared H.264 syntax helpers under their own
// namespace.
#include "common/h264_syntax/h264_syntax.h"

namespace media {

using zr_h264::CBitReader;
using zr_h264::FindH264Nal;
using zr_h264::FindH264Slice;
using zr_h264::H264_SPS_INFO;
using zr_h264::H264NalPayload;
using zr_h264::H264NalType;
using zr_h264::H264SpsPictureSize;
using zr_h264::ParseH264Sps;
using zr_h264::ParseSliceFrameNum;

}  // namespace media
