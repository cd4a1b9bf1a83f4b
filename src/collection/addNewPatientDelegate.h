#pragma once

// How the add-patient pop-up hands the patient the server has just added to the screen that
// opened it. The pop-up holds its delegate weakly.

#include <string>

class addNewPatientDelegate {
 public:
  virtual ~addNewPatientDelegate() = default;
  virtual void didAddPatient(const std::string& patientId, const std::string& name, const std::string& dob) = 0;
};
