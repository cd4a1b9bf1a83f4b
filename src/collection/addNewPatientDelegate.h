#pragma once

// How the add-patient pop-up hands the patient the server has just added to the screen that
// opened it: the patient joins the list the rows choose from whatever became of the pop-up
// (didCreatePatient), and goes into the row whose "+" opened it only while the pop-up still
// holds what it sent (didAddPatient). The pop-up holds its delegate weakly.

#include <string>

class addNewPatientDelegate {
 public:
  virtual ~addNewPatientDelegate() = default;
  virtual void didAddPatient(const std::string& patientId, const std::string& name, const std::string& dob) = 0;
  virtual void didCreatePatient(const std::string& patientId, const std::string& name, const std::string& dob) = 0;
};
