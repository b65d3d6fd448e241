#pragma once

#include <QObject>

#include <optional>

struct _GSettings;

// Whether the user asked for fewer animations: VOXLIN_REDUCE_MOTION ("1" or "0") when set,
// else GNOME's enable-animations setting, followed while running, when its schema is
// installed, else no.
class ReduceMotion : public QObject {
    Q_OBJECT

public:
    explicit ReduceMotion(QObject* parent = nullptr);
    ~ReduceMotion() override;

    bool reduce() const { return m_reduce; }

    /// The environment's choice: "1"/"true"/"yes" reduce, "0"/"false"/"no" do not, anything
    /// else (or unset) leaves it to the desktop.
    static std::optional<bool> fromEnvironment(const QByteArray& value);

signals:
    void changed(bool reduce);

private:
    void readDesktop();

    _GSettings* m_settings = nullptr;
    unsigned long m_handler = 0;
    bool m_reduce = false;
};
