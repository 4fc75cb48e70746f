// The steps of preparing a listing picture, one by one: decoding the 4000 x 3000 input,
// decoding and resizing as one stream, the box filter alone to 1200 x 900, the logo text and the
// JPEG encoding. The input is the file named by VORKALO_BENCH_PHOTO (run.sh makes it with
// make_photo).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "pictures/logo_page.h"
#include "pictures/resample.h"
#include "pictures/resample_stream.h"
#include "util/files.h"

namespace {

const std::string& input_bytes() {
  static const std::string bytes = [] {
    const char* f = std::getenv("VORKALO_BENCH_PHOTO");
    std::string b;
    if (!read_file(f ? f : "photo.jpg", b)) std::abort();
    return b;
  }();
  return bytes;
}

const Bitmap& decoded() {
  static const Bitmap b = [] {
    Bitmap d;
    if (!decode_picture(PictureFormat::jpeg, input_bytes(), d)) std::abort();
    return d;
  }();
  return b;
}

void BM_decode(benchmark::State& state) {
  for (auto _ : state) {
    Bitmap b;
    benchmark::DoNotOptimize(decode_picture(PictureFormat::jpeg, input_bytes(), b));
  }
}

// Decoding and resizing as one stream, the decoder on a second thread.
void BM_prepare(benchmark::State& state) {
  const char* f = std::getenv("VORKALO_BENCH_PHOTO");
  for (auto _ : state) {
    PreparedPicture p = prepare_picture(f ? f : "photo.jpg", fit_clamped);
    if (p.status != DecodeStatus::ok) std::abort();
    benchmark::DoNotOptimize(p.bitmap.pixels.data());
  }
}

void BM_resize(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap b = decoded();
    state.ResumeTiming();
    resample_box(b, max_listing_width, max_listing_height);
    benchmark::DoNotOptimize(b.pixels.data());
  }
}

void BM_logo(benchmark::State& state) {
  Bitmap small = decoded();
  resample_box(small, max_listing_width, max_listing_height);
  LogoPage logo;
  logo.kuvateksti.text = "Tuvora Kauppa";
  for (auto _ : state) {
    Bitmap b = small;
    logo.blend(b);
    benchmark::DoNotOptimize(b.pixels.data());
  }
}

void BM_encode(benchmark::State& state) {
  Bitmap small = decoded();
  resample_box(small, max_listing_width, max_listing_height);
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(encode_jpeg(small, jpeg_quality, out));
  }
}

}  // namespace

BENCHMARK(BM_decode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_prepare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_resize)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_logo)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_encode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
