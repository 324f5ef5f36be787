/*
 * Runs an install in process against a fake service and looks at what it leaves on disk.
 * addProject() and addMod() fill the fake, then run() loads the manifest and project files, plans
 * the change and applies it, with string streams as the console. SnapshotTree() and
 * TemporaryLeftovers() turn a directory tree into plain values that a test can compare.
 */
#include "support/install_fixture.h"

#include <istream>
#include <sstream>
#include <streambuf>

#include "install/change_project.h"
#include "prompt/console.h"
#include "support/fake_mods.h"

namespace lumvex::install {
namespace {

namespace fs = std::filesystem;

// The largest content kept word for word: 1024 bytes are stored as they are, 1025 become a size
// and a digest.
constexpr std::size_t kInlineBytes = 1024;

// Input that runs an action the first time it is read from.
class InputWithAction : public std::streambuf {
 public:
  InputWithAction(std::string text, std::function<void()> action)
      : text_(std::move(text)), action_(std::move(action)) {}

 protected:
  // The stream calls this when its buffer is empty, as it is before the first read, so the action
  // ends before any character is handed out. Once the text is used up it is called again, and
  // started_ then keeps the action from repeating and the text from being replayed. Empty text
  // gives end of input right after the action.
  int_type underflow() override {
    if (!started_) {
      started_ = true;
      if (action_) action_();
      setg(text_.data(), text_.data(), text_.data() + text_.size());
    }
    return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
  }

 private:
  std::string text_;
  std::function<void()> action_;
  bool started_ = false;
};

}  // namespace

TreeSnapshot SnapshotTree(const fs::path& dir) {
  TreeSnapshot tree;
  for (const std::string& name : testing::ListTree(dir)) {
    const fs::path path = dir / name;
    // Does not follow links, so a symbolic link is recorded as "<special>" and not as the file or
    // directory it points to.
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_directory(status)) {
      tree[name] = "<dir>";
    } else if (!fs::is_regular_file(status)) {
      tree[name] = "<special>";
    } else {
      // Large contents by size and digest, so a failing comparison stays readable.
      const std::string content = testing::ReadFile(path);
      tree[name] = content.size() <= kInlineBytes
                       ? content
                       : std::to_string(content.size()) + " bytes, SHA-512 " + HexSHA512(content);
    }
  }
  return tree;
}

std::vector<std::string> TemporaryLeftovers(const fs::path& dir) {
  std::vector<std::string> found;
  for (const std::string& name : testing::ListTree(dir)) {
    // Only the last component is tested: "mods/.lumvex-a" is found, ".lumvex-a/b.jar" is not,
    // though its directory is.
    if (fs::path(name).filename().string().starts_with(".lumvex-")) found.push_back(name);
  }
  return found;
}

testing::FakeFile ServedFile(const testing::FakeHttpServer& server, const std::string& name, const std::string& bytes) {
  return {.filename = name,
          .url = server.BaseURL() + "/" + name,
          .sha512 = HexSHA512(bytes),
          .size = static_cast<std::int64_t>(bytes.size())};
}

testing::FakeDependency Requires(const std::string& projectId, const std::string& versionId) {
  return {.versionId = versionId, .projectId = projectId};
}

InstallTest::InstallTest() {
  // Built in the body, not as a member initializer, because transport is declared after client and
  // would not exist yet.
  client.emplace(
      modrinth::NewClient({.baseURL = fake.BaseURL(), .contactEmail = "dev@example.com", .transport = transport})
          .value());
  writeManifest();
}

void InstallTest::writeManifest(const std::string& dependencies) {
  testing::WriteFile("lumvex.toml", testing::ManifestText(kPack, dependencies));
}

void InstallTest::addProject(testing::FakeProject project, std::vector<testing::FakeVersion> versions) {
  testing::AddProjectOnFabric(fake, std::move(project), std::move(versions));
}

testing::FakeFile InstallTest::addMod(const std::string& id, const std::string& title, const std::string& filename,
                                      const std::string& bytes, std::vector<testing::FakeDependency> dependencies) {
  testing::FakeFile file = fake.AddFile(filename, bytes);
  testing::AddMod(fake, id, title, file, std::move(dependencies));
  return file;
}

InstallRun InstallTest::run(const std::vector<std::string>& ids, const std::string& input,
                            std::function<void()> whileAsked) {
  // Declared before the stream that keeps a pointer to it, so it is destroyed after that stream.
  InputWithAction inputBuffer(input, std::move(whileAsked));
  std::istream in(&inputBuffer);
  std::ostringstream out;
  std::ostringstream err;
  prompt::Console console(in, out, err);
  Environment env{.stop = stop.get_token(), .console = console, .client = *client, .transport = *transport};
  // The lambda gives the steps a place to return an error from: the first failure skips the later
  // steps, and what was printed until then is still returned.
  Result<void> result = [&]() -> Result<void> {
    LUMVEX_TRY_ASSIGN(project::Manifest manifest, project::LoadManifest());
    LUMVEX_TRY_ASSIGN(LoadedProject loaded, ReadProjectFiles(std::move(manifest)));
    LUMVEX_TRY(CheckRecordedPaths(loaded));
    const ChangeRequest request = NamedProjectsRequest(ids);
    LUMVEX_TRY_ASSIGN(const ChangePlan plan, PlanChange(env, loaded, request));
    return ApplyChange(env, plan, loaded, request);
  }();
  return {std::move(result), out.str()};
}

std::vector<std::string> InstallTest::fileRequests() const {
  std::vector<std::string> paths;
  // Leaves out the service's other requests. A file fetched twice is listed twice.
  for (const auto& request : fake.Requests()) {
    if (request.path.starts_with("/files/")) paths.push_back(request.path);
  }
  return paths;
}

}  // namespace lumvex::install
