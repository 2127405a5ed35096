/*
 * Opens sealed configuration files. LoadSealedConfig lets the user pick a file and reads at most
 * one byte past the accepted size. It deciphers the first 512 bytes with unsealConfig and hands
 * the plain text to parseSealedText, whose status decides whether any bytes reach the destination.
 * sealConfig runs the other way: it builds the text with buildSealedText and enciphers it with the
 * same all-zero IV.
 */
#include "files/SealedConfig.h"

#include <algorithm>
#include <vector>

#include "core/MainWindowModel.h"
#include "files/ParameterFile.h"
#include "files/SafeFile.h"

namespace servoprog {

void unsealConfig(TXAes& aes, const Keys::Key16& key, const std::uint8_t* file, std::size_t size,
                  SealedConfigBuffer& plain) {
    SealedConfigBuffer cipher{};
    // A file shorter than 512 bytes leaves the rest of cipher zero, and bytes past 512 (a file may
    // hold up to 1024) are never deciphered.
    std::copy(file, file + std::min(size, cipher.size()), cipher.begin());
    const std::array<std::uint8_t, 16> iv{};  // cleared for every unsealing
    plain.fill(0);
    aes.AESDecBuf(cipher.data(), static_cast<unsigned>(cipher.size()), plain.data(), key.data(), iv.data());
}

bool sealConfig(TXAes& aes, const Keys::Key16& key, std::string_view name, const std::uint8_t* bytes,
                std::size_t count, SealedConfigBuffer& sealed, std::string& error) {
    SealedConfigBuffer plain{};
    // A name or count that buildSealedText refuses leaves sealed untouched and the reason in
    // error.
    if (!buildSealedText(name, bytes, count, plain, error)) return false;
    const std::array<std::uint8_t, 16> iv{};
    return aes.AESEncBuf(plain.data(), static_cast<unsigned>(plain.size()), sealed.data(), key.data(),
                         iv.data());
}

SealedConfig::SealedConfig(ProgramState& state, TXAes& aes, const Keys& keys, MessageLog& log,
                           UserPorts& user)
    : state_(state), aes_(aes), keys_(keys), log_(log), user_(user) {}

SealedLoad SealedConfig::LoadSealedConfig(std::uint8_t* destination) {
    const auto path = user_.chooseOpenFile(filter::kSealedConfig);
    // When no file is chosen the load ends as Refused, with no log line.
    if (!path) return SealedLoad::Refused;
    // One byte beyond the largest accepted size tells a file that is too large.
    std::vector<std::uint8_t> file;
    std::string error;
    // Asks for kSealedConfigMaxFile + 1 bytes, so a file of exactly 1024 bytes passes and one of
    // 1025 or more is refused below.
    if (!readFileHead(*path, kSealedConfigMaxFile + 1, file, error)) {
        user_.showError(text::kFileErrorCaption, error);
        return SealedLoad::Abandoned;
    }
    if (file.size() > kSealedConfigMaxFile) return SealedLoad::Refused;  // silently, as ever

    SealedConfigBuffer plain{};
    unsealConfig(aes_, keys_.sealedConfigKey, file.data(), file.size(), plain);
    // The name is compared after the dialog: a poll during the dialog decides it.
    const SealedContent content = parseSealedText(plain.data(), plain.size(), state_.ServoName);
    switch (content.status) {
        case SealedContent::Status::NotSealed:
            log_.LogMessage(text::kError701);
            return SealedLoad::Refused;
        case SealedContent::Status::OtherServo:
            log_.LogMessage(text::kError702);
            return SealedLoad::Refused;
        case SealedContent::Status::Damaged:
            user_.showError(text::kFileErrorCaption,
                            "The config file \"" + *path + "\" is damaged: " + content.problem + ".");
            return SealedLoad::Abandoned;
        case SealedContent::Status::Ok:
            break;
    }
    // Only a wholly converted file reaches the destination.
    std::copy(content.bytes.begin(), content.bytes.begin() + content.count, destination);
    return SealedLoad::Loaded;
}

}  // namespace servoprog
