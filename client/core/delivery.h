// The pupil's result file from the last answer until the server has confirmed it: written once,
// offered as often as the server asks for it, and kept as the pupil's only copy until "edlr&".
#pragma once

#include "shared/results.h"

#include <QString>

#include <functional>

namespace client {

class ResultDelivery
{
public:
    // A result the server could not store is offered again after this long.
    static constexpr int kResendAfterFailureMs = 30000;

    // upload hands the file at the path to the connection.
    explicit ResultDelivery(std::function<void(const QString &path)> upload) : m_upload(std::move(upload)) {}

    // Writes the result file. Throws UserError when it cannot be written.
    void write(const QString &path, const results::ResultFile &file);
    // The file written, empty before.
    const QString &path() const { return m_path; }

    // Offers the file to the server: nothing before it is written, nothing once the server has it.
    void send();
    // The server's answers: it has the file ("edlr&"), or it could not store it ("errres&"). The latter
    // says whether the pupil is to be told: once, not at every new try.
    void stored() { m_delivered = true; }
    bool notStored();
    bool delivered() const { return m_delivered; }

    // The pupil program ends: a confirmed file is deleted; a file the server does not have stays, and
    // its path is returned so the pupil can be told where (empty when there is none).
    QString finish();

private:
    std::function<void(const QString &)> m_upload;
    QString m_path;
    bool m_delivered = false;
    bool m_told = false;
    bool m_finished = false;
};

} // namespace client
