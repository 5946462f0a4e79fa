#include "Verdict.h"

#include <chrono>

#include "AllocMeter.h"
#include "EngineApi.h"
#include "Snapshot.h"

namespace hostile {

using testsupport::Api;
using testsupport::LastError;
using testsupport::Snapshot;

namespace {

// Loads `bytes`; returns the data, or null with `refusal` set.
cds_data* Load(const uint8_t* bytes, size_t size, Verdict& verdict, bool& refused) {
  const cds_api& api = Api();
  cds_data* data = nullptr;
  cds_status status = CDS_OK;
  cds_create_status created = api.load(bytes, size, &data, &status);
  refused = false;
  if (created != CDS_CREATE_OK) {
    verdict.kind = Verdict::kFault;
    verdict.detail = "load could not create its object: status " + std::to_string(created);
    return nullptr;
  }
  if (data != nullptr) return data;
  refused = true;
  verdict.detail = LastError();
  if (status == CDS_NO_MEMORY) {
    // A packet of a few KiB can never justify running out of memory: the
    // engine believed a count before checking it against the bytes.
    verdict.kind = Verdict::kFault;
    verdict.detail =
        "refused for lack of memory (allocation driven by an unchecked count): " + verdict.detail;
  } else if (status != CDS_CORRUPTION) {
    verdict.kind = Verdict::kFault;
    verdict.detail = "refused with status " + std::to_string(status) + ": " + verdict.detail;
  } else if (verdict.detail.empty()) {
    verdict.kind = Verdict::kFault;
    verdict.detail = "refused without a text";
  } else {
    verdict.kind = Verdict::kRefused;
  }
  return nullptr;
}

bool Save(cds_data* data, cds_packet_form form, std::vector<uint8_t>& out, std::string& error) {
  uint8_t* packet = nullptr;
  size_t size = 0;
  if (Api().save(data, form, &packet, &size) != CDS_OK) {
    error = "save of accepted data failed: " + LastError();
    return false;
  }
  out.assign(packet, packet + size);
  Api().release_packet(packet);
  return true;
}

// Load, save, load, save: the data must not change and the second save must
// give the bytes of the first.
void RoundTrip(cds_data* first, cds_packet_form form, Verdict& verdict) {
  const cds_api& api = Api();
  verdict.kind = Verdict::kFault;
  std::string before, after;
  if (!Snapshot(first, before, verdict.detail)) return;
  std::vector<uint8_t> saved, saved_again;
  if (!Save(first, form, saved, verdict.detail)) return;
  bool refused = false;
  Verdict reload;
  cds_data* second = Load(saved.data(), saved.size(), reload, refused);
  if (second == nullptr) {
    verdict.detail = "the engine refuses its own save of accepted data: " + reload.detail;
    return;
  }
  bool ok =
      Snapshot(second, after, verdict.detail) && Save(second, form, saved_again, verdict.detail);
  api.release_data(second);
  if (!ok) return;
  if (before != after) {
    verdict.detail = "accepted, but load-save-load changed the data";
    return;
  }
  if (saved != saved_again) {
    verdict.detail = "accepted, but saving the reloaded data gave different bytes";
    return;
  }
  verdict.kind = Verdict::kRoundTripped;
  verdict.detail.clear();
}

}  // namespace

Verdict Judge(const std::vector<uint8_t>& packet) {
  Verdict verdict;
  const auto start = std::chrono::steady_clock::now();
  // A copy of exactly the packet's size, so reading one byte past the end
  // is caught by the sanitizer even when the damage made the packet short.
  std::vector<uint8_t> exact(packet);
  const uint8_t* bytes = exact.empty() ? nullptr : exact.data();
  AllocMeter::Start();
  bool refused = false;
  cds_data* data = Load(bytes, exact.size(), verdict, refused);
  verdict.peak_heap = AllocMeter::PeakSinceStart();
  verdict.held_heap = AllocMeter::LiveSinceStart();
  if (data != nullptr) {
    cds_packet_form form = CDS_FORM_BINARY;
    if (Api().detect_form(bytes, exact.size(), &form) != CDS_OK) {
      verdict.kind = Verdict::kFault;
      verdict.detail = "load accepted a packet whose form detect_form does not know";
    } else {
      RoundTrip(data, form, verdict);
    }
    Api().release_data(data);
  }
  if (verdict.kind != Verdict::kFault &&
      verdict.peak_heap >
          kHeapMultiple * packet.size() + kHeapAllowance + kHeldMultiple * verdict.held_heap) {
    verdict.kind = Verdict::kFault;
    verdict.detail = "load allocated " + std::to_string(verdict.peak_heap) +
                     " bytes for a packet of " + std::to_string(packet.size()) + " that holds " +
                     std::to_string(verdict.held_heap);
  }
  verdict.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return verdict;
}

}  // namespace hostile
