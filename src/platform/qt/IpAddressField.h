#pragma once

#include <QFrame>

#include <array>
#include <cstdint>

class QLineEdit;

namespace nelumo {

// An IPv4 address typed into four octet fields. Empty fields read as 0; typing a third
// digit or a point moves on to the next field. Like the platform's IP address control it
// always draws its own sunken edge.
class IpAddressField : public QFrame {
    Q_OBJECT
public:
    explicit IpAddressField(QWidget* parent = nullptr);

    // Host order: the first field is the most significant byte.
    uint32_t Address() const;
    void SetAddress(uint32_t address);
    void Clear();
    bool IsBlank() const;
    QLineEdit* Octet(int index) const { return octets_[size_t(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, 4> octets_{};
};

} // namespace nelumo
