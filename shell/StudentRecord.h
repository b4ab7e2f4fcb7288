#pragma once
// One queued student's card values on their way from the print queue to the
// queue report: the first ten columns of tblanggota as plain texts.

#include <QString>

namespace lumadex {

class StudentRecord {
public:
    StudentRecord() = default;

    QString nis() const { return nis_; }
    void setNis(const QString& v) { nis_ = v; }
    QString nisn() const { return nisn_; }
    void setNisn(const QString& v) { nisn_ = v; }
    QString nama() const { return nama_; }
    void setNama(const QString& v) { nama_ = v; }
    QString ttl() const { return ttl_; }
    void setTtl(const QString& v) { ttl_ = v; }
    QString agama() const { return agama_; }
    void setAgama(const QString& v) { agama_ = v; }
    QString kelamin() const { return kelamin_; }
    void setKelamin(const QString& v) { kelamin_ = v; }
    QString alamat() const { return alamat_; }
    void setAlamat(const QString& v) { alamat_ = v; }
    QString kelas() const { return kelas_; }
    void setKelas(const QString& v) { kelas_ = v; }
    QString data8() const { return data8_; }
    void setData8(const QString& v) { data8_ = v; }
    QString data9() const { return data9_; }
    void setData9(const QString& v) { data9_ = v; }

private:
    QString nis_;
    QString nisn_;
    QString nama_;
    QString ttl_;
    QString agama_;
    QString kelamin_;
    QString alamat_;
    QString kelas_;
    QString data8_;
    QString data9_;
};

} // namespace lumadex
