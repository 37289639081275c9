#include "codecs/jpeg_idct.h"

#include <cmath>

namespace peekar {

namespace {

struct CosineTableHolder {
    JpegCosineTable t;
    CosineTableHolder() {
        const double c = 0.196349540875;
        for (int k = 0; k < 8; ++k) {
            for (int n = 0; n < 8; ++n) {
                t[k][n] = k == 0 ? static_cast<std::int32_t>(16384.0 / std::sqrt(8.0))
                                 : static_cast<std::int32_t>(16384.0 * std::cos((2 * n + 1) * k * c) / 2);
            }
        }
    }
};

}  // namespace

const JpegCosineTable& CosineTable() {
    static const CosineTableHolder holder;
    return holder.t;
}

}  // namespace peekar
