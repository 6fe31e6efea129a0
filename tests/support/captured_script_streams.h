#pragma once

// dockward-ports' standard streams for a test that runs it in its own process: the input read
// from the real files and standard input, the outputs kept as text.

#include "services/platform/native_platform.h"

#include <memory>
#include <string>

namespace dockward::test {

class CapturedScriptStreams final : public ScriptStreams {
public:
  std::string out;
  std::string err;
  // The errno that every write of standard output gives instead (0 for none).
  int out_error = 0;

  SysResult OpenInput(const std::string& name) override { return real_->OpenInput(name); }
  SysResult ReadInput(int handle, std::span<std::uint8_t> into) override {
    return real_->ReadInput(handle, into);
  }
  void CloseInput(int handle) override { real_->CloseInput(handle); }
  SysResult Write(StandardOutput output, std::string_view bytes) override {
    if (output == StandardOutput::kResults && out_error != 0) {
      return {0, out_error};
    }
    (output == StandardOutput::kResults ? out : err).append(bytes);
    return {};
  }
  bool IsReaderGone(int error) const override { return real_->IsReaderGone(error); }
  std::string Explain(int error) const override { return real_->Explain(error); }

private:
  std::unique_ptr<ScriptStreams> real_ = MakeNativeScriptStreams();
};

} // namespace dockward::test
