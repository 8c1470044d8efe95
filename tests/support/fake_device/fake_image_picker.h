#pragma once

#include <optional>

#include <QString>

#include "platform/widgets/image_picker.h"

namespace test {

// Answers every pick with the file the test names; nothing when none is named. Installed with
// dependencyOptions().imagePicker before the object graph is built.
class FakeImagePicker final : public ImagePicker {
public:
    static inline std::optional<QString> next;
    static inline int asked = 0;

    // Forgets the named file and the count of picks, for the next test.
    static void reset()
    {
        next.reset();
        asked = 0;
    }

    QCoro::Task<std::optional<QString>> pickImage(Source, QWidget*) override
    {
        ++asked;
        std::optional<QString> chosen = next;
        co_return chosen;
    }
};

} // namespace test
