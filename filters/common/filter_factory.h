#pragma once
// The factories of the filter objects: a new filter (whose Construct() opens
// its decoders and makes its buffers, for the filters that make them at
// once), or null with E_OUTOFMEMORY.
#include "platform/media/gst_bridge/transform_filter.h"

namespace zr_filters {

// `filter` is what operator new (nothrow) gave.
template <class Filter>
dshow::CTransformFilter* ConstructedFilter(Filter* filter, dshow::HRESULT* result) {
    if (!filter || !filter->Construct()) {
        delete filter;  // closes whatever was opened
        if (result) *result = dshow::E_OUTOFMEMORY;
        return nullptr;
    }
    if (result) *result = dshow::S_OK;
    return filter;
}

// For filters that make their decoders and buffers with the first sample.
template <class Filter>
dshow::CTransformFilter* AllocatedFilter(Filter* filter, dshow::HRESULT* result) {
    if (result) *result = filter ? dshow::S_OK : dshow::E_OUTOFMEMORY;
    return filter;
}

}  // namespace zr_filters
